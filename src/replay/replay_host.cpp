#include "replay/replay_host.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/stop_signals.h"
#include "replay/checkpoint.h"

namespace zulan::replay {

namespace {

// Esc: its place on the keyboard, and the byte a PC keyboard sends for it.
constexpr int EscapePosition = 41;
constexpr uint8_t EscapeMake = 0x01;
constexpr uint64_t Millisecond = 1000000;
// A window that fell this far behind the recording (dragged, covered) carries on from where it is
// rather than racing to catch up.
constexpr uint64_t FallenBehindNanos = 250 * Millisecond;
// Long waits are slept in pieces, so Esc and the close button answer at once.
constexpr uint64_t PaceSliceNanos = 50 * Millisecond;
// As fast as it goes, the window still shows a frame and looks at its events once a retrace.
constexpr uint64_t FastestShowNanos = 14 * Millisecond;
// How far a recording still being made may have gone ahead of its playback before the playback
// hurries: a tenth of a second (in fine units of the clock).
constexpr uint64_t LiveSlackUnits = 466;

}  // namespace

ReplayHost::ReplayHost(Host& inner, const ReplayFile& file, Pace pace)
    : CountingHost(inner), file_(file), pace_(pace) {}

void ReplayHost::WatchInner() {
    // The player's own input only stops the playback.
    HostEvent e;
    while (inner_.NextEvent(e)) {
        bool escape = (e.kind == HostEvent::Kind::KeyDown && e.code == EscapePosition) ||
                      (e.kind == HostEvent::Kind::ScanByte && e.code == EscapeMake);
        if (escape || e.kind == HostEvent::Kind::Closed) stopRequested_ = true;
    }
}

std::string ReplayHost::Where(Moment moment) const {
    uint64_t frame = moment == Moment::Making ? frames_ + 1 : frames_;
    const char* word = moment == Moment::Making ? "in" : (moment == Moment::Shown ? "at" : "after");
    return std::string(word) + " frame " + std::to_string(frame) + " (" + ClockText(coding_.ClockUnits()) +
           " into the recording)";
}

void ReplayHost::Diverged(Moment moment, const std::string& what) {
    playing_ = false;
    std::string message = "the replay differs from the recording " + Where(moment) + ": " + what;
    message += lastMatchSeen_ ? "; the last checkpoint that matched was at frame " + std::to_string(lastMatchFrame_)
                              : "; no checkpoint matched before";
    throw ReplayStopped{1, message};
}

void ReplayHost::Stop() {
    playing_ = false;
    const std::string where = " at frame " + std::to_string(frames_) + " (" + ClockText(coding_.ClockUnits()) + ")";
    if (int signal = CaughtStopSignal()) throw ReplayStopped{128 + signal, "the replay was stopped by a signal" + where};
    throw ReplayStopped{0, "the replay stopped" + where};
}

template <typename F>
void ReplayHost::Inner(F&& innerCall) {
    try {
        innerCall();
        WatchInner();
    } catch (const ProgramExit&) {
        stopRequested_ = true;
    }
    if (stopRequested_ || CaughtStopSignal()) Stop();
}

void ReplayHost::Enter() {
    ++calls_;
    if (stopRequested_ || CaughtStopSignal()) Stop();
    if (blockOpen_) {
        // A block cannot make the game work longer than the calls it says it holds.
        if (calls_ - blockCallsStart_ > file_.blocks[block_].check.calls)
            RanPastBlock("the game made more host calls than the recorded block holds (" +
                         std::to_string(file_.blocks[block_].check.calls) + ")");
        return;
    }
    // A recording still being made: its next block is waited for. The wait takes the time the
    // recording's clock moves meanwhile, so the pace carries on from where it was.
    while (more_ && block_ >= file_.blocks.size() && !file_.complete && more_()) {
    }
    // A wait given up for a signal that ends the program stops the playback as any signal does.
    if (stopRequested_ || CaughtStopSignal()) Stop();
    if (block_ >= file_.blocks.size()) {
        playing_ = false;
        throw ReplayStopped{1, "the replay is cut short: the recording stops " + Where(Moment::After) +
                                   ", before the recorded program ended"};
    }
    const BlockInfo& b = file_.blocks[block_];
    decoder_.Start(file_.bytes.data() + b.dataOffset, b.dataSize);
    blockOpen_ = true;
    blockFrames_ = 0;
    CheckDecoder();
}

void ReplayHost::CheckDecoder() {
    if (decoder_.Failed()) RanPastBlock("the game asked the host for more than the recording holds");
}

void ReplayHost::RanPastBlock(const std::string& what) {
    const BlockInfo& b = file_.blocks[block_];
    if (b.kind != BlockEnd::Periodic && blockFrames_ == b.frames)
        Diverged(Moment::After, b.kind == BlockEnd::RoundEnd ? "the recorded round ended there, this one goes on"
                                                             : "the recorded program ended there, this one goes on");
    Diverged(Moment::Making, what);
}

void ReplayHost::PlayEnd(Call call) {
    CallEnd end;
    coding_.CodeEnd(decoder_, call, end);
    CheckDecoder();
    if (end.exited) throw ProgramExit{end.exitStatus};
}

bool ReplayHost::Hurried() const {
    if (pace_ == Pace::Fastest) return true;
    // A recording still being made that has come faster than it plays (a watcher who joined late,
    // a window behind after a stall) goes by as fast as it can until it is nearly caught up.
    if (more_ && pace_ == Pace::Recorded && !file_.blocks.empty() &&
        file_.blocks.back().check.units > coding_.ClockUnits() + LiveSlackUnits)
        return true;
    return pace_ == Pace::Recorded && skipTo_ > 0 &&
           (!coding_.ClockStarted() || coding_.ClockNanos() - coding_.ClockOrigin() < skipTo_);
}

void ReplayHost::KeepPace(uint64_t extraNanos) {
    // After a skip the pace starts from where the window is, as after a window that fell behind.
    if (pace_ != Pace::Recorded || !coding_.ClockStarted()) return;
    if (Hurried()) {
        // Once the hurry is over the pace starts again from where the window is then.
        realStarted_ = false;
        return;
    }
    const uint64_t recorded = coding_.ClockNanos() - coding_.ClockOrigin() + extraNanos;
    uint64_t now = inner_.MonotonicNanos();
    auto target = [&] { return realAnchor_ + static_cast<int64_t>(recorded - recordedAnchor_); };
    if (!realStarted_ || static_cast<int64_t>(now) > target() + static_cast<int64_t>(FallenBehindNanos)) {
        realAnchor_ = static_cast<int64_t>(now);
        recordedAnchor_ = recorded;
        realStarted_ = true;
    }
    for (;;) {
        now = inner_.MonotonicNanos();
        if (static_cast<int64_t>(now) >= target()) return;
        const auto left = static_cast<uint64_t>(target() - static_cast<int64_t>(now));
        Inner([&] {
            inner_.SleepUntil(now + std::min(left, PaceSliceNanos));
            inner_.Poll();
        });
    }
}

void ReplayHost::ShowNow() {
    uint64_t now = inner_.MonotonicNanos();
    if (now - lastShown_ < FastestShowNanos) return;
    lastShown_ = now;
    Inner([&] {
        inner_.FrameShown();
        inner_.Poll();
    });
}

uint64_t ReplayHost::MonotonicNanos() {
    if (!playing_) return inner_.MonotonicNanos();
    Enter();
    // The headless host's clock moves on a reading too; it keeps in step with the recording.
    uint64_t innerNanos = pace_ == Pace::Virtual ? inner_.MonotonicNanos() : 0;
    PlayEnd(Call::Clock);
    uint64_t nanos = coding_.CodeClock(decoder_, 0);
    CheckDecoder();
    clockLag_ = innerNanos - nanos;
    return nanos;
}

TimeOfDay ReplayHost::GetTimeOfDay() {
    if (!playing_) return inner_.GetTimeOfDay();
    Enter();
    PlayEnd(Call::TimeOfDay);
    TimeOfDay t = coding_.CodeTimeOfDay(decoder_, TimeOfDay{});
    CheckDecoder();
    return t;
}

void ReplayHost::SleepUntil(uint64_t nanos) {
    if (!playing_) return inner_.SleepUntil(nanos);
    Enter();
    if (pace_ == Pace::Virtual) Inner([&] { inner_.SleepUntil(nanos + clockLag_); });
    KeepPace(nanos > coding_.ClockNanos() ? nanos - coding_.ClockNanos() : 0);
    PlayEnd(Call::SleepUntil);
    coding_.NoteWait();
}

void ReplayHost::WaitRetrace() {
    if (!playing_) return inner_.WaitRetrace();
    Enter();
    if (!Hurried()) Inner([&] { inner_.WaitRetrace(); });
    KeepPace(0);
    PlayEnd(Call::WaitRetrace);
    coding_.NoteWait();
}

void ReplayHost::FrameShown() {
    if (!playing_) return inner_.FrameShown();
    Enter();
    if (Hurried()) ShowNow();
    else Inner([&] { inner_.FrameShown(); });
    KeepPace(0);
    PlayEnd(Call::FrameShown);
    ++frames_;
    ++blockFrames_;
    uint64_t calls = calls_ - frameCallsStart_;
    frameCallsStart_ = calls_;
    uint64_t recorded = coding_.CodeFrameCalls(decoder_, calls);
    CheckDecoder();
    if (recorded != calls)
        Diverged(Moment::Shown, "the game made " + std::to_string(calls) +
                                    " host calls since the last frame, the recording " + std::to_string(recorded));
    if (frameHook_) frameHook_(frames_);
    const BlockInfo& b = file_.blocks[block_];
    if (b.kind == BlockEnd::Periodic) {
        if (blockFrames_ == b.frames) CloseBlock(Moment::Shown, nullptr);
        return;
    }
    if (blockFrames_ > b.frames)
        Diverged(Moment::Shown, b.kind == BlockEnd::RoundEnd ? "the recorded round ended before this frame"
                                                             : "the recorded program ended before this frame");
}

void ReplayHost::Poll() {
    if (!playing_) return inner_.Poll();
    Enter();
    if (!Hurried()) Inner([&] { inner_.Poll(); });
    PlayEnd(Call::Poll);
}

bool ReplayHost::NextEvent(HostEvent& event) {
    if (!playing_) return inner_.NextEvent(event);
    Enter();
    PlayEnd(Call::NextEvent);
    bool any = coding_.CodeEvent(decoder_, false, event);
    CheckDecoder();
    return any;
}

uint8_t ReplayHost::LockLights() {
    if (!playing_) return inner_.LockLights();
    Enter();
    PlayEnd(Call::LockLights);
    uint8_t lights = coding_.CodeLockLights(decoder_, 0);
    CheckDecoder();
    return lights;
}

void ReplayHost::CloseBlock(Moment moment, const char* where) {
    const BlockInfo& b = file_.blocks[block_];
    Checkpoint got;
    got.stateDigest = stateDigest_ ? stateDigest_() : 0;
    got.pictureDigest = screen_ ? PictureDigest(*screen_) : 0;
    got.calls = calls_ - blockCallsStart_;
    got.units = coding_.ClockUnits();
    std::vector<std::string> parts;
    if (got.stateDigest != b.check.stateDigest) parts.push_back("the game's state");
    if (got.pictureDigest != b.check.pictureDigest) parts.push_back("the picture");
    if (got.units != b.check.units) parts.push_back("the clock");
    if (got.calls != b.check.calls)
        parts.push_back("the number of host calls (" + std::to_string(got.calls) + ", recorded " +
                        std::to_string(b.check.calls) + ")");
    if (!parts.empty()) {
        std::string what = parts[0];
        for (size_t i = 1; i < parts.size(); ++i) what += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
        Diverged(moment, what + (parts.size() > 1 ? " differ" : " differs") + (where ? std::string(" ") + where : ""));
    }
    ++matched_;
    lastCheck_ = got;
    lastMatchSeen_ = true;
    lastMatchFrame_ = frames_;
    blockCallsStart_ = calls_;
    blockOpen_ = false;
    ++block_;
}

void ReplayHost::RoundEnded() {
    if (!playing_) return;
    --calls_;  // Enter counts a host call; this is none
    Enter();
    const BlockInfo& b = file_.blocks[block_];
    if (b.kind != BlockEnd::RoundEnd || blockFrames_ != b.frames)
        Diverged(Moment::After, "a round ended here, where the recorded one did not");
    CloseBlock(Moment::After, "at the end of the round");
}

void ReplayHost::Finish() {
    if (!playing_) return;
    --calls_;
    Enter();
    const BlockInfo& b = file_.blocks[block_];
    if (b.kind != BlockEnd::End || blockFrames_ != b.frames)
        Diverged(Moment::After, "the program ended here, where the recorded one went on");
    CloseBlock(Moment::After, "at the program's end");
    playing_ = false;
}

}  // namespace zulan::replay
