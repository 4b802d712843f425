#pragma once
// A host that passes every call on to the one inside: the start of a host that stands around
// another and changes a few of its calls (the network's, a test's look at each frame, the window
// benchmark's counters).
#include "platform/host.h"

namespace zulan {

class ForwardingHost : public Host {
public:
    explicit ForwardingHost(Host& inner) : inner_(inner) {}

    uint64_t MonotonicNanos() override { return inner_.MonotonicNanos(); }
    TimeOfDay GetTimeOfDay() override { return inner_.GetTimeOfDay(); }
    void SleepUntil(uint64_t nanos) override { inner_.SleepUntil(nanos); }
    void WaitRetrace() override { inner_.WaitRetrace(); }
    void FrameShown() override { inner_.FrameShown(); }
    void Poll() override { inner_.Poll(); }
    bool NextEvent(HostEvent& event) override { return inner_.NextEvent(event); }
    uint8_t LockLights() override { return inner_.LockLights(); }
    void Show(const Screen& screen) override { inner_.Show(screen); }

protected:
    Host& inner_;
};

}  // namespace zulan
