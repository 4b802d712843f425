/*
 * Plays a recorded run back to the game: calls are answered from the recording, while the inner
 * machine serves only the picture, the window's events, waits and clocks. While playing, a call
 * first passes Enter, which counts it and opens the next block if none is open; then PlayEvent
 * replays the recorded key bytes and exceptions, and a recorded value, if the call has one, is
 * decoded last. CloseBlock compares the run with the block's checkpoint and moves on to the next
 * block. Stopping for whatever reason clears playing_ and throws ReplayStopped, after which calls
 * go straight to the inner machine.
 */
#include "replay/replay_machine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/stop_signals.h"
#include "replay/checkpoint.h"

namespace zulan::replay {

namespace {

constexpr uint8_t EscapeMake = 0x01;
constexpr uint64_t Millisecond = 1000000;
// A window that fell this far behind the recording (dragged, covered) carries on from where it is
// rather than racing to catch up.
constexpr uint64_t FallenBehindNanos = 250 * Millisecond;
// Long waits are slept in pieces, so Esc and the close button answer at once.
constexpr uint64_t PaceSliceNanos = 50 * Millisecond;
// As fast as it goes, the window still shows a frame and looks at its events once a retrace.
constexpr uint64_t FastestShowNanos = 14 * Millisecond;

}  // namespace

ReplayMachine::ReplayMachine(Machine& inner, const ReplayFile& file, Pace pace)
    : CountingMachine(inner), file_(file), pace_(pace) {
    // Real keys arrive at OnScanByte here; the game's own handler, sink_, gets only the recorded
    // bytes from PlayEvent.
    inner_.SetScanByteSink(this);
    event_.bytes.reserve(64);
}

// The inner machine must outlive this object and may not keep a pointer to it.
ReplayMachine::~ReplayMachine() { inner_.SetScanByteSink(nullptr); }

// Sets a flag instead of throwing, so no exception passes through the inner machine's callback;
// Inner or the next Enter acts on it.
void ReplayMachine::OnScanByte(uint8_t byte) {
    // The player's own keys only stop the playback.
    if (byte == EscapeMake) stopRequested_ = true;
}

// With 41 frames counted, a difference while making the next one reads "in frame 42", the other
// moments "at frame 41" and "after frame 41". FrameShown therefore raises frames_ before its
// checks.
std::string ReplayMachine::Where(Moment moment) const {
    uint64_t frame = moment == Moment::Making ? frames_ + 1 : frames_;
    const char* word = moment == Moment::Making ? "in" : (moment == Moment::Shown ? "at" : "after");
    return std::string(word) + " frame " + std::to_string(frame) + " (" + ClockText(coding_.ClockUnits()) +
           " into the recording)";
}

void ReplayMachine::Diverged(Moment moment, const std::string& what) {
    // Cleared before the throw, so that calls made while the game unwinds reach the inner machine
    // instead of failing here again.
    playing_ = false;
    std::string message = "the replay differs from the recording " + Where(moment) + ": " + what;
    message += lastMatchSeen_ ? "; the last checkpoint that matched was at frame " + std::to_string(lastMatchFrame_)
                              : "; no checkpoint matched before";
    throw ReplayStopped{1, message};
}

void ReplayMachine::Stop() {
    playing_ = false;
    const std::string where = " at frame " + std::to_string(frames_) + " (" + ClockText(coding_.ClockUnits()) + ")";
    // A signal takes precedence over Esc or a closed window: SIGTERM, 15, gives status 143.
    if (int signal = CaughtStopSignal()) throw ReplayStopped{128 + signal, "the replay was stopped by a signal" + where};
    throw ReplayStopped{0, "the replay stopped" + where};
}

// The inner machine's own quit or exit must not reach the game, which may see only the recorded
// ones, so both become a stop request. The check comes after the call, so a key or signal that
// arrived during it takes effect at once.
template <typename F>
void ReplayMachine::Inner(F&& innerCall) {
    try {
        innerCall();
    } catch (const QuitRequest&) {
        stopRequested_ = true;
    } catch (const ProgramExit&) {
        stopRequested_ = true;
    }
    if (stopRequested_ || CaughtStopSignal()) Stop();
}

void ReplayMachine::Enter() {
    ++calls_;
    if (stopRequested_ || CaughtStopSignal()) Stop();
    // The count already includes the present call: if the block holds 500 calls, the 501st is
    // refused before anything is decoded for it.
    if (blockOpen_) {
        // A block cannot make the game work longer than the calls it says it holds.
        if (calls_ - blockCallsStart_ > file_.blocks[block_].check.calls)
            RanPastBlock("the game made more machine calls than the recorded block holds (" +
                         std::to_string(file_.blocks[block_].check.calls) + ")");
        return;
    }
    if (block_ >= file_.blocks.size()) {
        playing_ = false;
        throw ReplayStopped{1, "the replay is cut short: the recording stops " + Where(Moment::After) +
                                   ", before the recorded program ended"};
    }
    const BlockInfo& b = file_.blocks[block_];
    // The decoder starts afresh on each block's bytes, but coding_ is not reset, so its clock runs
    // on from block to block.
    decoder_.Start(file_.bytes.data() + b.dataOffset, b.dataSize);
    blockOpen_ = true;
    blockFrames_ = 0;
    CheckDecoder();
}

// Called after decoding and before the result is used, so that a value from a failed decoder never
// reaches the game.
void ReplayMachine::CheckDecoder() {
    if (decoder_.Failed()) RanPastBlock("the game asked the machine for more than the recording holds");
}

// Once all frames of a block that closes a round or the program have been shown, the likelier news
// is that the recording ended there; otherwise `what` is reported for the frame in the making.
void ReplayMachine::RanPastBlock(const std::string& what) {
    const BlockInfo& b = file_.blocks[block_];
    if (b.kind != BlockEnd::Periodic && blockFrames_ == b.frames)
        Diverged(Moment::After, b.kind == BlockEnd::RoundEnd ? "the recorded round ended there, this one goes on"
                                                             : "the recorded program ended there, this one goes on");
    Diverged(Moment::Making, what);
}

void ReplayMachine::PlayEvent(Call call) {
    coding_.CodeEvent(decoder_, call, event_);
    CheckDecoder();
    if (!event_.bytes.empty()) {
        if (!sink_) Diverged(Moment::Making, "key bytes came while the game had no keyboard handler");
        // Key bytes go out before a recorded exception is thrown, since the throw ends the call.
        for (uint8_t b : event_.bytes) sink_->OnScanByte(b);
    }
    if (event_.thrown == CallEvent::Thrown::Quit) throw QuitRequest{};
    if (event_.thrown == CallEvent::Thrown::Exit) throw ProgramExit{event_.exitStatus};
}

// A skip also counts as hurried before the recording's clock has started. The virtual pace is
// never hurried.
bool ReplayMachine::Hurried() const {
    if (pace_ == Pace::Fastest) return true;
    return pace_ == Pace::Recorded && skipTo_ > 0 &&
           (!coding_.ClockStarted() || coding_.ClockNanos() - coding_.ClockOrigin() < skipTo_);
}

void ReplayMachine::KeepPace(uint64_t extraNanos) {
    // After a skip the pace starts from where the window is, as after a window that fell behind.
    if (pace_ != Pace::Recorded || !coding_.ClockStarted() || Hurried()) return;
    const uint64_t recorded = coding_.ClockNanos() - coding_.ClockOrigin() + extraNanos;
    uint64_t now = inner_.MonotonicNanos();
    // The recorded time can lie before the anchor if that was set with a sleep's extraNanos; the
    // unsigned difference then wraps and the cast makes it negative again.
    auto target = [&] { return realAnchor_ + static_cast<int64_t>(recorded - recordedAnchor_); };
    // Example: with anchors of 5000 ms real and 2000 ms recorded, a recorded 2100 ms is due at
    // 5100 ms. At 5040 ms the loop sleeps 50 ms, then the rest; past 5350 ms both anchors are set
    // anew and nothing is waited for.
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
            inner_.SleepNanos(std::min(left, PaceSliceNanos));
            inner_.Pump();
        });
    }
}

void ReplayMachine::ShowNow() {
    uint64_t now = inner_.MonotonicNanos();
    // Frames that come sooner are not shown, and the window's events wait with them.
    if (now - lastShown_ < FastestShowNanos) return;
    lastShown_ = now;
    Inner([&] {
        inner_.FrameShown();
        inner_.Pump();
    });
}

void ReplayMachine::Pump() {
    if (!playing_) return inner_.Pump();
    Enter();
    // When hurried, the window's events are left to ShowNow.
    if (!Hurried()) Inner([&] { inner_.Pump(); });
    PlayEvent(Call::Pump);
}

void ReplayMachine::WaitRetrace() {
    if (!playing_) return inner_.WaitRetrace();
    Enter();
    if (!Hurried()) Inner([&] { inner_.WaitRetrace(); });
    KeepPace(0);
    PlayEvent(Call::WaitRetrace);
    coding_.NoteWait();
}

void ReplayMachine::SleepNanos(uint64_t nanos) {
    if (!playing_) return inner_.SleepNanos(nanos);
    Enter();
    // At the recorded pace KeepPace does the sleeping, with the requested length added; sleeping
    // here too would wait twice.
    if (pace_ == Pace::Virtual) Inner([&] { inner_.SleepNanos(nanos); });
    KeepPace(nanos);
    PlayEvent(Call::SleepNanos);
    coding_.NoteWait();
}

void ReplayMachine::FrameShown() {
    if (!playing_) return inner_.FrameShown();
    Enter();
    if (Hurried()) ShowNow();
    else Inner([&] { inner_.FrameShown(); });
    KeepPace(0);
    PlayEvent(Call::FrameShown);
    ++frames_;
    ++blockFrames_;
    // Includes this FrameShown call: 1040 calls at the last frame and 1052 now make 12.
    uint64_t calls = calls_ - frameCallsStart_;
    frameCallsStart_ = calls_;
    uint64_t recorded = coding_.CodeFrameCalls(decoder_, calls);
    CheckDecoder();
    if (recorded != calls)
        Diverged(Moment::Shown, "the game made " + std::to_string(calls) +
                                    " machine calls since the last frame, the recording " + std::to_string(recorded));
    const BlockInfo& b = file_.blocks[block_];
    // Periodic blocks close on their last frame. The others stay open for RoundEnded or Finish, so
    // only a frame too many is a difference here.
    if (b.kind == BlockEnd::Periodic) {
        if (blockFrames_ == b.frames) CloseBlock(Moment::Shown, nullptr);
        return;
    }
    if (blockFrames_ > b.frames)
        Diverged(Moment::Shown, b.kind == BlockEnd::RoundEnd ? "the recorded round ended before this frame"
                                                             : "the recorded program ended before this frame");
}

uint64_t ReplayMachine::MonotonicNanos() {
    if (!playing_) return inner_.MonotonicNanos();
    Enter();
    // The headless machine's clock moves on a reading too; it keeps in step with the recording.
    if (pace_ == Pace::Virtual) inner_.MonotonicNanos();
    PlayEvent(Call::Clock);
    uint64_t nanos = coding_.CodeClock(decoder_, 0);
    CheckDecoder();
    return nanos;
}

TimeOfDay ReplayMachine::GetTimeOfDay() {
    if (!playing_) return inner_.GetTimeOfDay();
    Enter();
    // The event precedes the value in the block, and the decoder reads in sequence, so swapping
    // these two would misread what follows.
    PlayEvent(Call::TimeOfDay);
    TimeOfDay t = coding_.CodeTimeOfDay(decoder_, TimeOfDay{});
    CheckDecoder();
    return t;
}

uint8_t ReplayMachine::LockLights() {
    if (!playing_) return inner_.LockLights();
    Enter();
    PlayEvent(Call::LockLights);
    uint8_t lights = coding_.CodeLockLights(decoder_, 0);
    CheckDecoder();
    return lights;
}

void ReplayMachine::MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    if (!playing_) return inner_.MouseCall(ax, bx, cx, dx);
    Enter();
    PlayEvent(Call::Mouse);
    MouseRegisters in{ax, bx, cx, dx};
    MouseRegisters out = coding_.CodeMouse(decoder_, in, in);
    CheckDecoder();
    // Written only after the check, so a throw leaves the caller's registers as they were.
    ax = out.ax;
    bx = out.bx;
    cx = out.cx;
    dx = out.dx;
}

void ReplayMachine::CloseBlock(Moment moment, const char* where) {
    const BlockInfo& b = file_.blocks[block_];
    Checkpoint got;
    // Without a digest function the state counts as 0 and matches only a recorded 0.
    got.stateDigest = stateDigest_ ? stateDigest_() : 0;
    got.pictureDigest = PictureDigest(inner_);
    got.calls = calls_ - blockCallsStart_;
    got.units = coding_.ClockUnits();
    // All differences are gathered before stopping, giving for instance "the picture and the clock
    // differ".
    std::vector<std::string> parts;
    if (got.stateDigest != b.check.stateDigest) parts.push_back("the game's state");
    if (got.pictureDigest != b.check.pictureDigest) parts.push_back("the picture");
    if (got.units != b.check.units) parts.push_back("the clock");
    if (got.calls != b.check.calls)
        parts.push_back("the number of machine calls (" + std::to_string(got.calls) + ", recorded " +
                        std::to_string(b.check.calls) + ")");
    if (!parts.empty()) {
        std::string what = parts[0];
        for (size_t i = 1; i < parts.size(); ++i) what += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
        Diverged(moment, what + (parts.size() > 1 ? " differ" : " differs") + (where ? std::string(" ") + where : ""));
    }
    ++matched_;
    lastMatchSeen_ = true;
    lastMatchFrame_ = frames_;
    // The next call counts as the first of the next block, which Enter opens.
    blockCallsStart_ = calls_;
    blockOpen_ = false;
    ++block_;
}

void ReplayMachine::RoundEnded() {
    if (!playing_) return;
    --calls_;  // Enter counts a machine call; this is none
    // Still needed for its stop check and to open a block: a round can end right after a periodic
    // checkpoint, in a block with no frames.
    Enter();
    const BlockInfo& b = file_.blocks[block_];
    if (b.kind != BlockEnd::RoundEnd || blockFrames_ != b.frames)
        Diverged(Moment::After, "a round ended here, where the recorded one did not");
    CloseBlock(Moment::After, "at the end of the round");
}

void ReplayMachine::Finish() {
    if (!playing_) return;
    // Undoes Enter's count, as in RoundEnded, so the call total still matches the checkpoint.
    --calls_;
    Enter();
    const BlockInfo& b = file_.blocks[block_];
    if (b.kind != BlockEnd::End || blockFrames_ != b.frames)
        Diverged(Moment::After, "the program ended here, where the recorded one went on");
    CloseBlock(Moment::After, "at the program's end");
    playing_ = false;
}

}  // namespace zulan::replay
