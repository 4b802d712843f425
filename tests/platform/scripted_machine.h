/*
 * Overrides either count their calls or answer from public fields, so a test sets the fields, runs
 * the code and reads the counters. Feed hands scan bytes to DeliverScanByte one by one, in order.
 */
#pragma once
// A machine whose clock, time of day, lock lights and mouse driver answers the test sets by hand.
#include <deque>

#include "platform/machine_base.h"

namespace zulan::test {

struct MouseAnswer {
    int16_t buttons = 0, column = 0, row = 0;
    int16_t leftPresses = 0, rightPresses = 0;
    int16_t leftReleases = 0, rightReleases = 0;
};

class ScriptedMachine : public MachineBase {
public:
    ScriptedMachine() : MachineBase("zulan", nullptr, true) {}

    void WaitRetrace() override { ++retraces; }
    void FrameShown() override { ++frames; }
    uint8_t LockLights() override { return lights; }
    void Pump() override { ++pumps; }
    uint64_t MonotonicNanos() override { return nanos; }
    TimeOfDay GetTimeOfDay() override { return timeOfDay; }
    void SleepNanos(uint64_t n) override {
        // Returns at once and moves the clock by the same amount, so waiting for a deadline ends:
        // from nanos 100, a sleep of 50 reads 150.
        slept += n;
        nanos += n;
    }
    void MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) override {
        ++mouseCalls;
        if (ax == 3) {
            bx = mouse.buttons;
            cx = mouse.column;
            dx = mouse.row;
        } else if (ax == 5) {
            // bx arrives as the button, 0 for left and anything else for right, and leaves as the
            // count. Reading does not clear the count.
            bx = bx == 0 ? mouse.leftPresses : mouse.rightPresses;
        } else if (ax == 6) {
            // Saved before the answer overwrites bx.
            lastReleaseQuery = bx;
            bx = bx == 0 ? mouse.leftReleases : mouse.rightReleases;
        }
    }
    void Feed(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) DeliverScanByte(b);
    }

    uint64_t nanos = 0, slept = 0;
    TimeOfDay timeOfDay{};
    uint8_t lights = 0;
    int retraces = 0, frames = 0, pumps = 0, mouseCalls = 0;
    int16_t lastReleaseQuery = -1;
    MouseAnswer mouse;
};

}  // namespace zulan::test
