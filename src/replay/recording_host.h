#pragma once
// A host around the real one that writes down everything the real one hands the game (clock
// readings, the time of day, its events, the lock lights) into a replay file, closing a block
// with a checkpoint every two seconds of play and at every round's end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/run_observer.h"
#include "replay/call_coding.h"
#include "replay/counting_host.h"
#include "replay/range_coder.h"
#include "replay/replay_file.h"
#include "files/safe_file.h"

namespace zulan::replay {

class RecordingHost final : public CountingHost, public RunObserver {
public:
    // A block ends at the first frame this far into it on the game's clock, or after this many frames.
    static constexpr uint64_t BlockUnits = 9322;  // two seconds of fine units
    static constexpr uint64_t BlockFrames = MaxBlockFrames;

    // An empty path writes no file: the recording goes only to the stream (SetStream).
    RecordingHost(Host& inner, std::string path);
    ~RecordingHost() override;
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // Creates the temporary file beside `path` ("FILE.part") and writes the header; false with a
    // reason (a FILE that is no regular file, a header over the reader's limits, a failed write).
    bool Start(const ReplayHeader& header, std::string& error);
    // Every byte of the recording is handed to `stream` too, as it is made (a game over the
    // network sends it to its peers); blocks then end after at most `blockFrames` frames, so that
    // a peer can play each frame soon after it was made. Set before Start.
    void SetStream(std::function<void(const uint8_t*, size_t)> stream, uint64_t blockFrames) {
        stream_ = std::move(stream);
        blockFrameLimit_ = blockFrames;
    }
    // The checkpoint of the last block written.
    const Checkpoint& LastCheckpoint() const { return lastCheck_; }
    // The digest of the game's state a checkpoint takes, handed in by whoever owns the game.
    void SetStateDigest(std::function<uint64_t()> digest) { stateDigest_ = std::move(digest); }
    // Closes the recording where the program ends and puts the file in its place; false with a
    // reason when it could not be written (empty when the reason was said when it happened).
    // Calls after this go straight through.
    bool Finish(std::string& error);

    uint64_t Frames() const { return frames_; }
    uint64_t BytesWritten() const { return written_; }
    const std::string& TemporaryPath() const { return file_.TemporaryName(); }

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
    // Runs the inner call and codes how it ended.
    template <typename F>
    void Forward(Call call, F&& innerCall);
    void EndBlock(BlockEnd kind);
    void WriteOut(const std::vector<uint8_t>& bytes);

    std::string path_;
    SafeWriter file_;
    bool recording_ = false;
    bool writeFailed_ = false;
    std::function<uint64_t()> stateDigest_;
    std::function<void(const uint8_t*, size_t)> stream_;
    uint64_t blockFrameLimit_ = BlockFrames;
    Checkpoint lastCheck_;
    RangeEncoder encoder_;
    CallCoding coding_;
    // The inner clock's reading less the one the game was given: a sleep until a moment of the
    // game's clock is a sleep until the same moment of the inner one.
    uint64_t clockLag_ = 0;
    uint64_t blockCallsStart_ = 0, frameCallsStart_ = 0;
    uint64_t frames_ = 0, blockFrames_ = 0, blockStartUnits_ = 0;
    uint64_t written_ = 0;
};

}  // namespace zulan::replay
