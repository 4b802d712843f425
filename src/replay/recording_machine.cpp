/*
 * Sits between the game and the real machine. Most calls pass through Forward, which runs the
 * inner call and codes the key bytes it delivered and how it ended; the calling method then codes
 * the answer itself, so event and answer sit side by side in the coded run. The run gathers in
 * encoder_ until EndBlock closes it with a checkpoint and writes it out. Start must succeed before
 * anything is recorded and Finish comes last; outside that span calls go straight through.
 */
#include "replay/recording_machine.h"

#include <cstdio>
#include <utility>

#include "replay/checkpoint.h"

namespace zulan::replay {

RecordingMachine::RecordingMachine(Machine& inner, std::string path) : CountingMachine(inner), path_(std::move(path)) {
    // The inner machine holds a bare pointer to this object from here until the destructor takes
    // it back, so it must outlive the recorder.
    inner_.SetScanByteSink(this);
    event_.bytes.reserve(64);
}

RecordingMachine::~RecordingMachine() {
    // Not finished: a crash on the way out. The temporary file keeps the whole blocks so far.
    file_.Leave();
    inner_.SetScanByteSink(nullptr);
}

bool RecordingMachine::Start(const ReplayHeader& header, std::string& error) {
    // Checked before the file is opened, so a refused header leaves no temporary file behind.
    error = HeaderProblem(header);
    if (!error.empty()) return false;
    if (!file_.Open(path_, ".part", true)) {
        error = file_.Error();
        return false;
    }
    const std::vector<uint8_t> bytes = HeaderBytes(header);
    if (!file_.Write(bytes.data(), bytes.size())) {
        error = file_.Error();
        return false;
    }
    written_ = bytes.size();
    encoder_.Start();
    // Set last: after a failed Start every call still passes straight through.
    recording_ = true;
    return true;
}

void RecordingMachine::WriteOut(const std::vector<uint8_t>& bytes) {
    if (writeFailed_) return;
    // Each block reaches the file at once, so a recording cut off by a crash keeps it. A disk that
    // fills is said at once; the game goes on, and the recording is not kept.
    if (!file_.Write(bytes.data(), bytes.size())) {
        writeFailed_ = true;
        std::fprintf(stderr, "zulan: the recording stops here: %s\n", file_.Error().c_str());
        return;
    }
    written_ += bytes.size();
}

// While recording, a byte is coded only if a sink gets it too, so the recording holds just what
// the game received.
void RecordingMachine::OnScanByte(uint8_t byte) {
    if (!recording_) {
        if (sink_) sink_->OnScanByte(byte);
        return;
    }
    // Bytes reach the game only during a call it made, so a replay can hand them over at the same call.
    if (!inCall_) {
        early_.push_back(byte);
        return;
    }
    if (!sink_) return;
    event_.bytes.push_back(byte);
    sink_->OnScanByte(byte);
}

template <typename F>
void RecordingMachine::Forward(Call call, F&& innerCall) {
    if (!recording_) {
        innerCall();
        return;
    }
    ++calls_;
    event_.bytes.clear();
    event_.thrown = CallEvent::Thrown::None;
    // Bytes that came between calls go first, which keeps the order of arrival. With no sink they
    // are dropped.
    if (!early_.empty()) {
        if (sink_) {
            for (uint8_t b : early_) {
                event_.bytes.push_back(b);
                sink_->OnScanByte(b);
            }
        }
        early_.clear();
    }
    inCall_ = true;
    try {
        innerCall();
    } catch (const QuitRequest&) {
        inCall_ = false;
        event_.thrown = CallEvent::Thrown::Quit;
        coding_.CodeEvent(encoder_, call, event_);
        throw;
    } catch (const ProgramExit& exit) {
        inCall_ = false;
        event_.thrown = CallEvent::Thrown::Exit;
        event_.exitStatus = exit.status;
        coding_.CodeEvent(encoder_, call, event_);
        throw;
    }
    inCall_ = false;
    coding_.CodeEvent(encoder_, call, event_);
}

void RecordingMachine::Pump() {
    Forward(Call::Pump, [&] { inner_.Pump(); });
}

void RecordingMachine::WaitRetrace() {
    Forward(Call::WaitRetrace, [&] { inner_.WaitRetrace(); });
    // Reached only when the inner call returned; a quit or exit thrown from it skips the note.
    coding_.NoteWait();
}

void RecordingMachine::SleepNanos(uint64_t nanos) {
    Forward(Call::SleepNanos, [&] { inner_.SleepNanos(nanos); });
    coding_.NoteWait();
}

void RecordingMachine::FrameShown() {
    Forward(Call::FrameShown, [&] { inner_.FrameShown(); });
    if (!recording_) return;
    ++frames_;
    ++blockFrames_;
    // The count includes this FrameShown: if the last frame left calls_ at 10, a Pump, a clock
    // reading and this call make it 13, and 3 is coded.
    coding_.CodeFrameCalls(encoder_, calls_ - frameCallsStart_);
    frameCallsStart_ = calls_;
    // Periodic blocks close only here, after a frame was counted, so they hold at least one, as
    // the reader demands, and at most 4,096.
    if (coding_.ClockUnits() - blockStartUnits_ >= BlockUnits || blockFrames_ >= BlockFrames)
        EndBlock(BlockEnd::Periodic);
}

uint64_t RecordingMachine::MonotonicNanos() {
    uint64_t nanos = 0;
    Forward(Call::Clock, [&] { nanos = inner_.MonotonicNanos(); });
    // While recording, the game gets the value the coder gives back, not the raw reading. Both
    // calls are needed in this order: the event first, then its answer.
    return recording_ ? coding_.CodeClock(encoder_, nanos) : nanos;
}

TimeOfDay RecordingMachine::GetTimeOfDay() {
    TimeOfDay time;
    Forward(Call::TimeOfDay, [&] { time = inner_.GetTimeOfDay(); });
    return recording_ ? coding_.CodeTimeOfDay(encoder_, time) : time;
}

uint8_t RecordingMachine::LockLights() {
    uint8_t lights = 0;
    Forward(Call::LockLights, [&] { lights = inner_.LockLights(); });
    return recording_ ? coding_.CodeLockLights(encoder_, lights) : lights;
}

void RecordingMachine::MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    // Copied before the call, since the inner machine writes its answers over the same four
    // references.
    MouseRegisters in{ax, bx, cx, dx};
    Forward(Call::Mouse, [&] { inner_.MouseCall(ax, bx, cx, dx); });
    if (!recording_) return;
    coding_.CodeMouse(encoder_, in, MouseRegisters{ax, bx, cx, dx});
}

void RecordingMachine::RoundEnded() {
    if (recording_) EndBlock(BlockEnd::RoundEnd);
}

// The checkpoint must be filled in before the counters move on. Its calls cover this block alone,
// while its units are the clock's running total, because coding_ carries on across blocks and only
// the encoder starts afresh.
void RecordingMachine::EndBlock(BlockEnd kind) {
    Checkpoint check;
    check.stateDigest = stateDigest_ ? stateDigest_() : 0;
    check.pictureDigest = PictureDigest(inner_);
    check.calls = calls_ - blockCallsStart_;
    check.units = coding_.ClockUnits();
    // Finish has to come before Bytes is read, and Start only after the bytes are written out.
    encoder_.Finish();
    WriteOut(BlockBytes(kind, blockFrames_, encoder_.Bytes(), check));
    ++blocks_;
    encoder_.Start();
    blockCallsStart_ = calls_;
    blockFrames_ = 0;
    blockStartUnits_ = coding_.ClockUnits();
}

bool RecordingMachine::Finish(std::string& error) {
    if (!recording_) {
        error = "the recording was not started";
        return false;
    }
    EndBlock(BlockEnd::End);
    recording_ = false;
    error.clear();
    // Error is left empty here because WriteOut has already printed the reason; without Commit the
    // file is not put in its place.
    if (writeFailed_) return false;
    if (!file_.Commit()) {
        error = file_.Error();
        return false;
    }
    return true;
}

}  // namespace zulan::replay
