#pragma once
// The platform services as the game uses them, over one machine.
#include "platform/image_store.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/run_observer.h"
#include "platform/timer.h"

namespace zulan {

struct Platform {
    explicit Platform(Machine& m) : machine(m), keyboard(m), clock(m), random(m), mouse(m) {}
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    int32_t ReadTimeStamp() { return clock.ReadTimeStamp(); }
    uint16_t Random(uint16_t n) { return random.Random(n); }
    void DelayMs(int16_t n) { zulan::DelayMs(machine, n); }
    void RoundEnded() {
        if (observer) observer->RoundEnded();
    }

    Machine& machine;
    Keyboard keyboard;
    Clock clock;
    RandomGenerator random;
    ImageStore store;
    Mouse mouse;
    // A recording or a replay of this run, when there is one.
    RunObserver* observer = nullptr;
};

}  // namespace zulan
