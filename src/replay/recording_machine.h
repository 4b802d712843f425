#pragma once
// A machine around the real one that writes down everything the real one hands the game (key
// bytes, clock readings, the time of day, the mouse driver's answers, the lock lights, a closed
// window) into a replay file, closing a block with a checkpoint every two seconds of play and at
// every round's end. Everything else goes straight through to the machine inside.
#include <cstdint>
#include <functional>
#include <string>

#include "replay/counting_machine.h"
#include "replay/call_coding.h"
#include "replay/range_coder.h"
#include "replay/replay_file.h"
#include "platform/run_observer.h"
#include "files/safe_file.h"

namespace zulan::replay {

class RecordingMachine final : public CountingMachine, public RunObserver, private ScanByteSink {
public:
    // A block ends at the first frame this far into it on the game's clock, or after this many frames.
    static constexpr uint64_t BlockUnits = 9322;  // two seconds of fine units
    static constexpr uint64_t BlockFrames = MaxBlockFrames;

    RecordingMachine(Machine& inner, std::string path);
    ~RecordingMachine() override;
    RecordingMachine(const RecordingMachine&) = delete;
    RecordingMachine& operator=(const RecordingMachine&) = delete;

    // Creates the temporary file beside `path` ("FILE.part") and writes the header; false with a
    // reason (a FILE that is no regular file, a header over the reader's limits, a failed write).
    bool Start(const ReplayHeader& header, std::string& error);
    // The digest of the game's state a checkpoint takes, handed in by whoever owns the game.
    void SetStateDigest(std::function<uint64_t()> digest) { stateDigest_ = std::move(digest); }
    // Closes the recording where the program ends and puts the file in its place; false with a
    // reason when it could not be written (empty when the reason was said when it happened).
    // Calls after this go straight through.
    bool Finish(std::string& error);

    uint64_t Frames() const { return frames_; }
    uint64_t BytesWritten() const { return written_; }
    uint64_t Blocks() const { return blocks_; }
    const std::string& TemporaryPath() const { return file_.TemporaryName(); }

    // RunObserver
    void RoundEnded() override;

    // Machine
    void WaitRetrace() override;
    void FrameShown() override;
    uint8_t LockLights() override;
    void Pump() override;
    uint64_t MonotonicNanos() override;
    TimeOfDay GetTimeOfDay() override;
    void SleepNanos(uint64_t nanos) override;
    void MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) override;
    const std::string& CommandLine() override { return Count(), inner_.CommandLine(); }
    // Not a call the replay plays back: the Pause it may bring is recorded as the key it is.
    void RoundInPlay(bool inPlay) override { inner_.RoundInPlay(inPlay); }

private:
    void OnScanByte(uint8_t byte) override;
    bool Counting() const override { return recording_; }
    // Runs the inner call, handing over the bytes it delivers, and codes what happened.
    template <typename F>
    void Forward(Call call, F&& innerCall);
    void EndBlock(BlockEnd kind);
    void WriteOut(const std::vector<uint8_t>& bytes);

    std::string path_;
    SafeWriter file_;
    bool recording_ = false;
    bool writeFailed_ = false;
    std::function<uint64_t()> stateDigest_;

    RangeEncoder encoder_;
    CallCoding coding_;
    CallEvent event_;
    bool inCall_ = false;
    std::vector<uint8_t> early_;  // bytes delivered outside any call, handed over at the next one

    uint64_t blockCallsStart_ = 0, frameCallsStart_ = 0;
    uint64_t frames_ = 0, blockFrames_ = 0, blockStartUnits_ = 0;
    uint64_t written_ = 0, blocks_ = 0;
};

}  // namespace zulan::replay
