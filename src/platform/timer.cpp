/*
 * Turns the machine's monotonic nanoseconds into wrapping 32-bit time stamps, draws random numbers
 * and sleeps in timer periods. The time of day is read only at first use. It sets the clock's
 * origin and, unless Seed came first, the generator's state.
 */
#include "platform/timer.h"

#include "platform/wide_unsigned.h"

namespace zulan {

namespace {

// Nanoseconds to fine units: 1,193,182 timer clocks a second, 256 units per 65,536 clocks.
int64_t NanosToUnits(uint64_t nanos) {
    // In 64 bits the product would overflow after about 4.3 hours.
    return static_cast<int64_t>((static_cast<WideUnsigned>(nanos) * TimerClockHz) / (256ull * 1000000000ull));
}

}  // namespace

int32_t Clock::ReadTimeStamp() {
    machine_.Pump();
    uint64_t now = machine_.MonotonicNanos();
    if (!started_) {
        TimeOfDay t = machine_.GetTimeOfDay();
        uint64_t hundredths = ((t.hours * 60ull + t.minutes) * 60ull + t.seconds) * 100ull + t.hundredths;
        originUnits_ = NanosToUnits(hundredths * 10000000ull);
        originNanos_ = now;
        started_ = true;
    }
    int64_t units = originUnits_ + NanosToUnits(now - originNanos_);
    return static_cast<int32_t>(static_cast<uint32_t>(units));
}

uint16_t RandomGenerator::Random(uint16_t n) {
    if (!seeded_) {
        TimeOfDay t = machine_.GetTimeOfDay();
        state_ = (uint32_t{t.hours} << 24) | (uint32_t{t.minutes} << 16) | (uint32_t{t.seconds} << 8) | t.hundredths;
        seeded_ = true;
    }
    // n = 0 becomes modulus 1, which avoids a division by zero.
    uint32_t m = n >= 2 ? n : n + 1u;
    // The same step as NextRandomState, so the two must change together.
    uint32_t t = state_ * 129u + 0x361962E9u;
    state_ = (t << 16) | (t >> 16);
    return static_cast<uint16_t>((t >> 16) % m);
}

void DelayMs(Machine& machine, int16_t n) {
    if (n <= 0) return;
    machine.Pump();
    // 1190 clocks of the 1,193,182 Hz timer per period.
    machine.SleepNanos(static_cast<uint64_t>(n) * 1190ull * 1000000000ull / TimerClockHz);
}

}  // namespace zulan
