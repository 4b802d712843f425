#pragma once
// A host that plays a replay back: it hands the game, call for call, what the recorded host
// handed it, and shows the frames on the host inside (a window at the recorded pace, or the
// headless host). At every checkpoint it compares the run with the recording; the
// first difference stops the playback with the frame and the time where it was found.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/run_observer.h"
#include "replay/call_coding.h"
#include "replay/counting_host.h"
#include "replay/range_coder.h"
#include "replay/replay_file.h"

namespace zulan::replay {

// Thrown out of the game when the playback stops before the game ends by itself: Esc or a closed
// window (status 0), a difference from the recording or the end of a recording cut short (1), a
// signal from outside (128 + the signal).
// `message` is the line to show.
struct ReplayStopped {
    int status;
    std::string message;
};

enum class Pace {
    Recorded,  // a window: frames at the pace they were recorded
    Virtual,   // the headless host: its virtual clock moves as it did in a headless recording
    Fastest,   // a window, as fast as it goes: no waits, a frame shown once a retrace
};

class ReplayHost final : public CountingHost, public RunObserver {
public:
    ReplayHost(Host& inner, const ReplayFile& file, Pace pace);
    ReplayHost(const ReplayHost&) = delete;
    ReplayHost& operator=(const ReplayHost&) = delete;

    void SetStateDigest(std::function<uint64_t()> digest) { stateDigest_ = std::move(digest); }
    // A recording that is still being made (a game over the network): when the playback has
    // played every block the file holds and it has no end yet, `more` waits until it holds more
    // (true) or stops the playback by throwing ReplayStopped. It gives up the wait (false) when a
    // signal that ends the program has come: the playback stops then as at any other moment.
    void SetLive(std::function<bool()> more) { more_ = std::move(more); }
    // Told the number of frames played after each frame.
    void SetFrameHook(std::function<void(uint64_t)> hook) { frameHook_ = std::move(hook); }
    // The checkpoint of the last block that matched.
    const Checkpoint& LastCheckpoint() const { return lastCheck_; }
    // At the recorded pace: the part of the recording before `nanos` goes by as fast as it can, so
    // that the window shows a late moment of a long game without the wait.
    void SkipTo(uint64_t nanos) { skipTo_ = nanos; }
    // The game has ended by itself: the recording must end here too. Throws ReplayStopped when
    // it does not; calls after this go straight through.
    void Finish();

    uint64_t Frames() const { return frames_; }
    uint64_t CheckpointsMatched() const { return matched_; }
    // The recording's clock at the last reading the game was given, in fine units.
    uint64_t RecordedUnits() const { return coding_.ClockUnits(); }

    // RunObserver
    void RoundEnded() override;

    // Host
    uint64_t MonotonicNanos() override;
    TimeOfDay GetTimeOfDay() override;
    void SleepUntil(uint64_t nanos) override;
    void WaitRetrace() override;
    void FrameShown() override;
    void Poll() override;
    bool NextEvent(HostEvent& event) override;
    uint8_t LockLights() override;

private:
    // The start of every call with an answer from the recording.
    void Enter();
    // Runs the inner call for the picture, the window's events or the headless clock; a closed
    // window, Esc or a host that gives up stops the playback.
    template <typename F>
    void Inner(F&& innerCall);
    // Throws what the recorded call threw.
    void PlayEnd(Call call);
    // The watching host's own events: Esc or a closed window stop the playback.
    void WatchInner();
    void CheckDecoder();
    // The game goes on where the recorded block has nothing more to give.
    [[noreturn]] void RanPastBlock(const std::string& what);
    // Frames go by as fast as they can: the pace says so, or the recorded pace skips ahead.
    bool Hurried() const;
    // A window waits until the recording's clock says the moment has come.
    void KeepPace(uint64_t extraNanos);
    // As fast as it goes: the window shows the frame and takes its events once a retrace.
    void ShowNow();
    // Where a difference is found: while the game makes the next frame, at the frame just shown,
    // or after it (a round's or the program's end).
    enum class Moment { Making, Shown, After };
    void CloseBlock(Moment moment, const char* where);
    [[noreturn]] void Diverged(Moment moment, const std::string& what);
    [[noreturn]] void Stop();
    std::string Where(Moment moment) const;

    const ReplayFile& file_;
    Pace pace_;
    uint64_t skipTo_ = 0;
    bool playing_ = true;
    bool stopRequested_ = false;
    std::function<uint64_t()> stateDigest_;
    std::function<bool()> more_;
    std::function<void(uint64_t)> frameHook_;
    Checkpoint lastCheck_;

    RangeDecoder decoder_;
    CallCoding coding_;
    uint64_t clockLag_ = 0;  // the inner clock less the recorded one, as in the recording
    size_t block_ = 0;
    bool blockOpen_ = false;

    uint64_t blockCallsStart_ = 0, frameCallsStart_ = 0;
    uint64_t frames_ = 0, blockFrames_ = 0;
    uint64_t matched_ = 0, lastMatchFrame_ = 0;
    bool lastMatchSeen_ = false;

    // The pace: the window's clock and the recording's at the moment they were last lined up.
    bool realStarted_ = false;
    int64_t realAnchor_ = 0;
    uint64_t recordedAnchor_ = 0;
    uint64_t lastShown_ = 0;
};

}  // namespace zulan::replay
