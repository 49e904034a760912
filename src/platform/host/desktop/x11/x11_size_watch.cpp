// Whether a requested size has taken effect: the client's size hints, and a
// size that changed and then held still.
#include "platform/host/desktop/x11/x11_size_watch.h"

#include <algorithm>
#include <cstdlib>

#include "platform/host/desktop/x11/x11_geometry.h"

namespace taskherd::x11 {

namespace {

constexpr auto kSizeHoldsStill = std::chrono::milliseconds(100);

}  // namespace

SizeWatch size_watch(const WindowState& before) {
    SizeWatch r;
    DesktopWindow frame;
    state_frame(before, &frame);
    r.fromWidth = frame.width;
    r.fromHeight = frame.height;
    // Without hints the defaults stand: a client size from 1 to 65536 in steps of 1, so only the
    // exact size matches at once.
    if (!before.hasHints) return r;
    const xcb_size_hints_t& h = before.hints;
    if (h.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) r.minW = h.min_width, r.minH = h.min_height;
    if (h.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) {
        r.maxW = std::max(h.max_width, 1), r.maxH = std::max(h.max_height, 1);
    }
    if (h.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) {
        r.stepW = std::max(1, h.width_inc), r.stepH = std::max(1, h.height_inc);
    }
    return r;
}

bool size_settled(const DesktopRequest& r, const DesktopWindow& now, const FrameExtents& e,
                  SizeWatch* watch) {
    long sideW = e.left + e.right, sideH = e.top + e.bottom;
    // The hints bound the client area, so the frame's sides come off before clamping and go back
    // on below. The inner max keeps the upper bound from falling under the lower, which std::clamp
    // requires.
    long wantW = std::clamp<long>(r.width - sideW, watch->minW, std::max(watch->minW, watch->maxW));
    long wantH =
        std::clamp<long>(r.height - sideH, watch->minH, std::max(watch->minH, watch->maxH));
    // With a step of 10 and a wanted frame width of 500, 491 to 509 pass.
    if (std::abs(now.width - (wantW + sideW)) < watch->stepW &&
        std::abs(now.height - (wantH + sideH)) < watch->stepH) {
        return true;
    }
    auto t = std::chrono::steady_clock::now();
    // Each new size restarts the clock, and so does the first call that gets here, as the last
    // size starts at -1.
    if (now.width != watch->lastWidth || now.height != watch->lastHeight) {
        watch->lastWidth = now.width;
        watch->lastHeight = now.height;
        watch->since = t;
        return false;
    }
    // A size still equal to the starting one never counts as settled here, however long it holds:
    // the request may not have been acted on yet.
    bool changed = now.width != watch->fromWidth || now.height != watch->fromHeight;
    return changed && t - watch->since >= kSizeHoldsStill;
}

}  // namespace taskherd::x11
