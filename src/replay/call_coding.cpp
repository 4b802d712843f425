#include "replay/call_coding.h"

#include "platform/timer.h"
#include "platform/wide_unsigned.h"

namespace zulan::replay {

namespace {

constexpr WideUnsigned NanosPerSecond = 1000000000u;
constexpr WideUnsigned UnitsPerTimerSecond = TimerClockHz;  // units x 256 ns x 10^9 per clock
constexpr WideUnsigned NanosPerUnitScaled = 256u * NanosPerSecond;

}  // namespace

uint64_t UnitsSince(uint64_t origin, uint64_t nanos) {
    if (nanos <= origin) return 0;
    return static_cast<uint64_t>(static_cast<WideUnsigned>(nanos - origin) * UnitsPerTimerSecond /
                                 NanosPerSecond / 256u);
}

uint64_t NanosOfUnits(uint64_t origin, uint64_t units) {
    // The first nanosecond of the unit, so that the game's own conversion gives back `units`.
    WideUnsigned nanos = (static_cast<WideUnsigned>(units) * NanosPerUnitScaled + TimerClockHz - 1) /
                              UnitsPerTimerSecond;
    WideUnsigned total = nanos + origin;
    return total > ~uint64_t{0} ? ~uint64_t{0} : static_cast<uint64_t>(total);
}

CallCoding::CallCoding() {
    exited_.fill(EvenProb);
    any_.fill(EvenProb);
    down_.fill(EvenProb);
    timeSame_.fill(EvenProb);
    frameCallsSame_ = EvenProb;
}

}  // namespace zulan::replay
