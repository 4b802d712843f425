#pragma once
// The host without a window: a virtual clock that moves only when the program waits or shows
// a frame, and input from a script. Runs are repeatable to the byte, which is what the end-to-end
// tests and the benchmarks stand on.
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "hosts/headless/script.h"
#include "platform/host.h"
#include "platform/retrace_timeline.h"

namespace zulan {

struct HeadlessOptions {
    std::vector<ScriptEvent> script;
    uint64_t maxMs = 600000;  // the run ends like a closed window after this much virtual time
    // Called after every frame shown: a test that plays along looks at the game here and adds
    // the events of its next moves.
    std::function<void()> onFrame;
};

class HeadlessHost final : public Host {
public:
    // One timer unit of the game's fine clock (256 clocks of the 1,193,182 Hz timer), rounded up:
    // a clock read inside a busy loop moves time on by this much, so the loop's reading changes.
    static constexpr uint64_t FineUnitNanos = 214553;
    // After this many polls with no wait, frame or clock read in between, every further poll
    // moves time on by a unit too, so a loop waiting for a key alone still reaches the script.
    static constexpr int IdlePollsBeforeTimeMoves = 1024;

    explicit HeadlessHost(HeadlessOptions options);

    uint64_t MonotonicNanos() override;
    TimeOfDay GetTimeOfDay() override;
    void SleepUntil(uint64_t nanos) override;
    void WaitRetrace() override;
    void FrameShown() override;
    void Poll() override;
    bool NextEvent(HostEvent& event) override;
    uint8_t LockLights() override { return 0; }
    void Show(const Screen& screen) override { screen_ = &screen; }

    // Virtual time since the start, and the frames shown so far.
    uint64_t VirtualNanos() const { return now_; }
    uint64_t FramesShown() const { return frames_; }

    // Events added while the program runs, each in time order among those not yet delivered (after
    // those of the same time). For a run that a script file replays the same way, they carry
    // times not before EarliestNewEventMs(): none of them could have been due at an earlier poll.
    void AddEvents(const std::vector<ScriptEvent>& events);
    uint64_t EarliestNewEventMs() const { return polledUpTo_ / 1000000ull + 1; }

    // The picture as it is on screen now, with the live palette, as an 8-bit BMP; in text mode
    // the text screen drawn with its character set (640 x 400).
    bool SaveShot(const std::string& file);

private:
    void Progress() {
        clockReadSinceProgress_ = false;
        idlePolls_ = 0;
    }
    void DeliverDue();
    void Deliver(const ScriptEvent& event);

    std::vector<ScriptEvent> script_;
    size_t nextEvent_ = 0;
    std::function<void()> onFrame_;
    const Screen* screen_ = nullptr;
    std::deque<HostEvent> due_;
    uint64_t polledUpTo_ = 0;
    uint64_t maxNanos_;
    RetraceTimeline timeline_{0};
    uint64_t now_ = 0;
    uint64_t frames_ = 0;
    bool waitedSinceFrame_ = false;
    bool clockReadSinceProgress_ = false;
    int idlePolls_ = 0;
    bool quitPending_ = false;
    bool quitSent_ = false;
    uint64_t quitSentAt_ = 0;
    std::vector<uint8_t> textShot_;
};

}  // namespace zulan
