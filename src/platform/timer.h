#pragma once
// The fine clock every timed thing compares against, and the one random generator every random
// choice draws from (so the order of draws is part of how the game plays).
#include <cstdint>

#include "platform/machine.h"

namespace zulan {

// One system-clock tick (18.2065 a second) is 256 units: about 4661 units a second.
constexpr uint64_t TimerClockHz = 1193182;

class Clock {
public:
    explicit Clock(Machine& machine) : machine_(machine) {}
    // Ticks since midnight x 256 plus the position within the tick, on a clock that never goes
    // back while the program runs.
    int32_t ReadTimeStamp();

private:
    Machine& machine_;
    bool started_ = false;
    uint64_t originNanos_ = 0;
    int64_t originUnits_ = 0;
};

class RandomGenerator {
public:
    explicit RandomGenerator(Machine& machine) : machine_(machine) {}
    // 0..n-1 for n >= 2; n = 1 gives 0 or 1 and n = 0 always 0.
    uint16_t Random(uint16_t n);
    // Fixes the state, as `--seed` does, instead of seeding from the time of day.
    void Seed(uint32_t state) {
        state_ = state;
        seeded_ = true;
    }
    uint32_t State() const { return state_; }
    bool Seeded() const { return seeded_; }

private:
    Machine& machine_;
    uint32_t state_ = 0;
    bool seeded_ = false;
};

// One step of the generator from `state`; the number drawn is the low half of the new state. The
// multiplication by 129 is written as a shift and two additions, kept apart from each other so
// that the step costs three dependent operations rather than a multiply's latency: the dense
// snow is one long chain of steps.
inline uint32_t NextRandomState(uint32_t state) {
    uint32_t shifted = state << 7;
    uint32_t offset = state + 0x361962E9u;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // Keeps the compiler from folding the two back into one slower three-part address sum.
    __asm__("" : "+r"(offset));
#endif
    const uint32_t t = shifted + offset;
    return (t << 16) | (t >> 16);
}

// Waits n periods of 1190 timer clocks (0.99733 ms each); n <= 0 returns at once.
void DelayMs(Machine& machine, int16_t n);

}  // namespace zulan
