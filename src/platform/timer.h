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

// Random speckles of colours baseColour + 0..15 from byte `start` on, as the snow effect draws
// them. The last pair may land at end + 1, so pages carry spare bytes behind the picture.
void ScatterSpeckles(RandomGenerator& random, uint8_t* page, uint16_t start, uint16_t end, uint16_t maxGap,
                     uint8_t baseColour);

// Waits n periods of 1190 timer clocks (0.99733 ms each); n <= 0 returns at once.
void DelayMs(Machine& machine, int16_t n);

}  // namespace zulan
