#include "platform/pacing.h"

#include <algorithm>


namespace zulan {

void Pacing::Nap(uint64_t nanos) {
    hooks_.Nap(nanos);
    lastNapNanos_ = hooks_.Now();
}

void Pacing::Progress() {
    lastProgressNanos_ = hooks_.Now();
    pollsSinceProgress_ = 0;
}

void Pacing::SleepUntil(uint64_t target) {
    for (;;) {
        hooks_.Service();
        uint64_t now = hooks_.Now();
        if (now >= target) {
            // A wait that was already over still lets the host in now and then.
            if (rhythm_.longestRunNanos && now - lastNapNanos_ > rhythm_.longestRunNanos) Nap(0);
            break;
        }
        // Wake at each retrace on the way, so a palette change during a long delay shows.
        Nap(std::min(target, timeline_.NextTickAfter(now)) - now);
    }
    Progress();
}

void Pacing::WaitRetrace() { SleepUntil(timeline_.NextTickAfter(hooks_.Now())); }

uint64_t Pacing::SlotAt(uint64_t nanos) const {
    return FrameSlotAt(nanos, static_cast<unsigned>(rhythm_.framesPerRetrace));
}

uint64_t Pacing::SlotTime(uint64_t slot) const {
    return FrameSlotTime(slot, static_cast<unsigned>(rhythm_.framesPerRetrace));
}

void Pacing::FrameShown() {
    ++framesBuilt_;
    hooks_.Service();
    // The next frame starts no earlier than the next slot of the rhythm: a loop that waits for
    // nothing builds its frames at even times, a few for each one shown.
    uint64_t slot = SlotAt(hooks_.Now());
    if (slot <= lastFrameSlot_) {
        slot = lastFrameSlot_ + 1;
        SleepUntil(SlotTime(slot));
    }
    lastFrameSlot_ = slot;
    Progress();
}

void Pacing::Poll() {
    // The game polls its keys many times a frame: the clock is read here only when it matters.
    const bool many = ++pollsSinceProgress_ > rhythm_.busyPolls;
    if (many || rhythm_.longestRunNanos) {
        const uint64_t now = hooks_.Now();
        if (many && now - lastProgressNanos_ > rhythm_.busyAfterNanos) Nap(rhythm_.busyNapNanos);
        else if (rhythm_.longestRunNanos && now - lastNapNanos_ > rhythm_.longestRunNanos) Nap(0);
    }
    hooks_.Service();
}

}  // namespace zulan
