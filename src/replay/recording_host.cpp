#include "replay/recording_host.h"

#include <cstdio>
#include <utility>

#include "platform/machine.h"
#include "replay/checkpoint.h"
#include "replay/replay_host.h"

namespace zulan::replay {

RecordingHost::RecordingHost(Host& inner, std::string path) : CountingHost(inner), path_(std::move(path)) {}

RecordingHost::~RecordingHost() {
    // Not finished: a crash on the way out. The temporary file keeps the whole blocks so far.
    file_.Leave();
}

bool RecordingHost::Start(const ReplayHeader& header, std::string& error) {
    error = HeaderProblem(header);
    if (!error.empty()) return false;
    if (!path_.empty() && !file_.Open(path_, ".part", true)) {
        error = file_.Error();
        return false;
    }
    WriteOut(HeaderBytes(header));
    if (writeFailed_) {
        error = file_.Error();
        return false;
    }
    encoder_.Start();
    recording_ = true;
    return true;
}

void RecordingHost::WriteOut(const std::vector<uint8_t>& bytes) {
    if (stream_) stream_(bytes.data(), bytes.size());
    if (path_.empty() || writeFailed_) return;
    // Each block reaches the file at once, so a recording cut off by a crash keeps it. A disk that
    // fills is said at once; the game goes on, and the recording is not kept.
    if (!file_.Write(bytes.data(), bytes.size())) {
        writeFailed_ = true;
        // The header's failure is the recording's start's to say.
        if (recording_) std::fprintf(stderr, "zulan: the recording stops here: %s\n", file_.Error().c_str());
        return;
    }
    written_ += bytes.size();
}

template <typename F>
void RecordingHost::Forward(Call call, F&& innerCall) {
    if (!recording_) {
        innerCall();
        return;
    }
    ++calls_;
    CallEnd end;
    try {
        innerCall();
    } catch (const ProgramExit& exit) {
        end.exited = true;
        end.exitStatus = exit.status;
        coding_.CodeEnd(encoder_, call, end);
        throw;
    } catch (const ReplayStopped& stop) {
        // A playback under the recording stopped (a game joined over the network, left by its
        // host or by this player): the program ends at this call, and the recording says so,
        // so that it plays back to the same end.
        end.exited = true;
        end.exitStatus = stop.status;
        coding_.CodeEnd(encoder_, call, end);
        throw;
    }
    coding_.CodeEnd(encoder_, call, end);
}

uint64_t RecordingHost::MonotonicNanos() {
    uint64_t nanos = 0;
    Forward(Call::Clock, [&] { nanos = inner_.MonotonicNanos(); });
    if (!recording_) return nanos;
    uint64_t given = coding_.CodeClock(encoder_, nanos);
    clockLag_ = nanos - given;
    return given;
}

TimeOfDay RecordingHost::GetTimeOfDay() {
    TimeOfDay time;
    Forward(Call::TimeOfDay, [&] { time = inner_.GetTimeOfDay(); });
    return recording_ ? coding_.CodeTimeOfDay(encoder_, time) : time;
}

void RecordingHost::SleepUntil(uint64_t nanos) {
    Forward(Call::SleepUntil, [&] { inner_.SleepUntil(nanos + clockLag_); });
    coding_.NoteWait();
}

void RecordingHost::WaitRetrace() {
    Forward(Call::WaitRetrace, [&] { inner_.WaitRetrace(); });
    coding_.NoteWait();
}

void RecordingHost::FrameShown() {
    Forward(Call::FrameShown, [&] { inner_.FrameShown(); });
    if (!recording_) return;
    ++frames_;
    ++blockFrames_;
    coding_.CodeFrameCalls(encoder_, calls_ - frameCallsStart_);
    frameCallsStart_ = calls_;
    if (coding_.ClockUnits() - blockStartUnits_ >= BlockUnits || blockFrames_ >= blockFrameLimit_)
        EndBlock(BlockEnd::Periodic);
}

void RecordingHost::Poll() {
    Forward(Call::Poll, [&] { inner_.Poll(); });
}

bool RecordingHost::NextEvent(HostEvent& event) {
    bool any = false;
    Forward(Call::NextEvent, [&] { any = inner_.NextEvent(event); });
    if (recording_) coding_.CodeEvent(encoder_, any, event);
    return any;
}

uint8_t RecordingHost::LockLights() {
    uint8_t lights = 0;
    Forward(Call::LockLights, [&] { lights = inner_.LockLights(); });
    return recording_ ? coding_.CodeLockLights(encoder_, lights) : lights;
}

void RecordingHost::RoundEnded() {
    if (recording_) EndBlock(BlockEnd::RoundEnd);
}

void RecordingHost::EndBlock(BlockEnd kind) {
    Checkpoint check;
    check.stateDigest = stateDigest_ ? stateDigest_() : 0;
    check.pictureDigest = screen_ ? PictureDigest(*screen_) : 0;
    check.calls = calls_ - blockCallsStart_;
    check.units = coding_.ClockUnits();
    encoder_.Finish();
    WriteOut(BlockBytes(kind, blockFrames_, encoder_.Bytes(), check));
    lastCheck_ = check;
    encoder_.Start();
    blockCallsStart_ = calls_;
    blockFrames_ = 0;
    blockStartUnits_ = coding_.ClockUnits();
}

bool RecordingHost::Finish(std::string& error) {
    if (!recording_) {
        error = "the recording was not started";
        return false;
    }
    EndBlock(BlockEnd::End);
    recording_ = false;
    error.clear();
    if (path_.empty()) return true;
    if (writeFailed_) return false;
    if (!file_.Commit()) {
        error = file_.Error();
        return false;
    }
    return true;
}

}  // namespace zulan::replay
