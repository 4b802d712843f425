#pragma once
// How a host with a real clock (the window, the browser tab) paces the game: waits that sleep
// until their moment, waking at every retrace on the way to take the events and show what
// changed; unpaced frames held to a fixed rhythm of a few a retrace; and a loop that only polls
// (a key wait without a frame) made to nap instead of spinning a core. The host says how it
// naps and what it does when it wakes.
#include <cstdint>

#include "platform/retrace_timeline.h"

namespace zulan {

class Pacing {
public:
    struct Hooks {
        virtual uint64_t Now() = 0;
        // Gives the processor away for about this long (0: just long enough for pending events).
        virtual void Nap(uint64_t nanos) = 0;
        // Takes the events that came and shows the screen if it is due.
        virtual void Service() = 0;

    protected:
        ~Hooks() = default;
    };

    struct Rhythm {
        // Unpaced frames are built at most this many times a retrace, on a fixed rhythm: enough that
        // the worms, whose steps are timed by the clock, step at even times, and no more, as only
        // one frame a retrace can be shown.
        int framesPerRetrace = 8;
        // A loop that only polls, this many times with no wait and no frame for this long, naps
        // this long at every further poll.
        int busyPolls = 256;
        uint64_t busyAfterNanos = 4000000;
        uint64_t busyNapNanos = 250000;
        // The host is never kept longer than this without a nap (0: as long as the game likes).
        uint64_t longestRunNanos = 0;
    };

    Pacing(Hooks& hooks, const Rhythm& rhythm) : hooks_(hooks), rhythm_(rhythm) {}

    void SleepUntil(uint64_t target);
    void WaitRetrace();
    // A frame has been built; returns once the rhythm allows the next one.
    void FrameShown();
    void Poll();

    const RetraceTimeline& Timeline() const { return timeline_; }
    uint64_t FramesBuilt() const { return framesBuilt_; }

private:
    void Nap(uint64_t nanos);
    void Progress();
    uint64_t SlotAt(uint64_t nanos) const;
    uint64_t SlotTime(uint64_t slot) const;

    Hooks& hooks_;
    Rhythm rhythm_;
    RetraceTimeline timeline_{0};
    uint64_t framesBuilt_ = 0;
    uint64_t lastFrameSlot_ = 0;
    uint64_t lastProgressNanos_ = 0;
    uint64_t lastNapNanos_ = 0;
    int pollsSinceProgress_ = 0;
};

}  // namespace zulan
