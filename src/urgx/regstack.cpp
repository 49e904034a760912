// The walk's stack of frames: in the context for ordinary patterns, on the
// heap, doubling up to REGFRAMES, for the rest.
#include "urgx/regrun.h"

#include <cstdlib>
#include <cstring>

bool reggrow(regrunctx* ctx)
{
    regstack* stack = &ctx->stack;
    std::size_t room = stack->room * 2 < REGFRAMES ? stack->room * 2 : REGFRAMES;
    regframe* frames = nullptr;
    if (stack->room < REGFRAMES) {
        if (stack->frames == stack->inplace) {
            frames = static_cast<regframe*>(std::malloc(room * sizeof(regframe)));
            if (frames != nullptr) {
                std::memcpy(frames, stack->inplace, sizeof stack->inplace);
            }
        } else {
            frames = static_cast<regframe*>(std::realloc(stack->frames, room * sizeof(regframe)));
        }
    }
    if (frames == nullptr) {
        reggiveup(ctx);
        return false;
    }
    stack->frames = frames;
    stack->room = room;
    return true;
}

void regstackfree(regstack* stack)
{
    if (stack->frames != stack->inplace) {
        std::free(stack->frames);
    }
}
