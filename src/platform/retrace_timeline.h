#pragma once
// The VGA's vertical retrace as a timeline: 70.086 ticks a second from a fixed origin, each tick
// time computed from its number so no rounding error builds up over a long run.
#include <cstdint>

#include "platform/wide_unsigned.h"

namespace zulan {

class RetraceTimeline {
public:
    // 25.175 MHz dot clock over 800 x 449 dots a frame: 70.086 frames a second.
    static constexpr uint64_t MilliHertz = 70086;

    explicit RetraceTimeline(uint64_t originNanos = 0) : origin_(originNanos) {}

    // The number of the last tick at or before `nanos`.
    uint64_t TickAt(uint64_t nanos) const {
        if (nanos <= origin_) return 0;
        return static_cast<uint64_t>((static_cast<WideUnsigned>(nanos - origin_) * MilliHertz) / 1000000000000ull);
    }
    // The moment of tick k (rounded up to a whole nanosecond, so TickAt(TimeOf(k)) == k).
    uint64_t TimeOf(uint64_t k) const {
        return origin_ +
               static_cast<uint64_t>((static_cast<WideUnsigned>(k) * 1000000000000ull + MilliHertz - 1) / MilliHertz);
    }
    // The first tick strictly after `nanos`.
    uint64_t NextTickAfter(uint64_t nanos) const { return TimeOf(TickAt(nanos) + 1); }

private:
    uint64_t origin_;
};

// The rhythm of frames that wait for nothing: `perRetrace` slots to a retrace from time 0, the
// first of them at the retrace itself, each slot's time computed from its number (rounded up, so
// FrameSlotAt(FrameSlotTime(s)) == s).
inline uint64_t FrameSlotAt(uint64_t nanos, uint64_t perRetrace) {
    return static_cast<uint64_t>((static_cast<WideUnsigned>(nanos) * RetraceTimeline::MilliHertz * perRetrace) /
                                 1000000000000ull);
}
inline uint64_t FrameSlotTime(uint64_t slot, uint64_t perRetrace) {
    const uint64_t perSecond = RetraceTimeline::MilliHertz * perRetrace;
    return static_cast<uint64_t>((static_cast<WideUnsigned>(slot) * 1000000000000ull + perSecond - 1) / perSecond);
}

}  // namespace zulan
