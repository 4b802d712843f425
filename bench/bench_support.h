#pragma once
// What the screen benchmarks share: a machine whose clock moves only with the program's waits and
// frames, the real start-up on the built data, the count of allocations (bench_support.cpp
// counts every operator new of the run), and the floor every frame is compared with: clearing a
// 64,000-byte page and copying it, as often, in the same run.
#include <cstdint>
#include <memory>

#include "platform/machine.h"
#include "shell/zulan.h"

namespace zulan::bench {

// Moves on by one display refresh per frame and by every wait, so that start-up takes no real
// time and a screen runs as it would at 70 frames a second.
class FrameHost final : public Host {
public:
    uint64_t MonotonicNanos() override { return now_; }
    TimeOfDay GetTimeOfDay() override;
    void SleepUntil(uint64_t nanos) override { now_ = nanos > now_ ? nanos : now_; }
    void WaitRetrace() override { now_ += RefreshNanos; }
    void FrameShown() override { now_ += RefreshNanos; }
    void Poll() override {}
    bool NextEvent(HostEvent&) override { return false; }
    uint8_t LockLights() override { return 0; }
    void Show(const Screen&) override {}

private:
    static constexpr uint64_t RefreshNanos = 14268;  // x 1000: 1 / 70.086 s
    uint64_t now_ = 0;
};

struct FrameHostHolder {
    FrameHost frameHost;
};

class FrameMachine : private FrameHostHolder, public Machine {
public:
    explicit FrameMachine(bool mouse = false) : Machine(frameHost, MachineOptions{"zulan", nullptr, mouse, true}) {}
    void MovePointer(int driverX, int driverY) { MouseMovedTo(driverX, driverY); }
};

// Every allocation the run has made so far.
uint64_t AllocationCount();

// The real start-up on the built data (the configuration it writes goes to a scratch directory).
std::unique_ptr<Zulan> StartedUp(FrameMachine& machine, uint32_t seed);

// Nanoseconds that `n` clears and copies of a 64,000-byte page take.
double ClearCopyNanos(int64_t n);

}  // namespace zulan::bench
