// The one message-system state of the process.
#include "msg/message_state.h"

#include "msg/test_reset.h"

namespace {

MessageState state{};

}  // namespace

MessageState& message_state() { return state; }

void msg_reset_state() { state = MessageState{}; }
