// The replay reader on any file, and the playback of whatever it accepts: a stand-in for the game
// makes the calls a game makes (the pump, the clock, the time of day, the mouse, waits, frames,
// round ends) until the playback stops. Every file is refused with one line or played until it
// stops with one line; nothing reads outside the file and nothing runs for ever.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "replay/replay_file.h"
#include "replay/replay_host.h"
#include "support/test_machine.h"

namespace {

using namespace zulan;
using namespace zulan::replay;

// Enough calls for a few of the blocks a fuzzer makes; a longer file only plays longer.
constexpr int MaxFrames = 3000;

class Keys : public ScanByteSink {
public:
    void OnScanByte(uint8_t byte) override { last = byte; }
    uint8_t last = 0;
};

void CheckLine(const std::string& message) {
    if (message.empty() || message.find('\n') != std::string::npos) fuzz::Violated("not one line");
}

void Play(const ReplayFile& file) {
    TestHost inner;
    ReplayHost replay(inner, file, Pace::Virtual);
    Machine machine(replay, MachineOptions{"", nullptr, true, true});
    Keys keys;
    replay.SetStateDigest([&] { return keys.last; });
    try {
        try {
            machine.SetScanByteSink(&keys);
            machine.LockLights();
            for (int frame = 1; frame <= MaxFrames; ++frame) {
                machine.Pump();
                machine.MonotonicNanos();
                machine.GetTimeOfDay();
                machine.ReadMouse();
                machine.MousePresses(static_cast<int16_t>(frame & 1));
                if (frame % 5 == 0) machine.SleepNanos(1000000);
                else machine.WaitRetrace();
                machine.FrameShown();
                if (frame % 97 == 0) replay.RoundEnded();
            }
        } catch (const QuitRequest&) {
        } catch (const ProgramExit&) {
        }
        replay.Finish();
    } catch (const ReplayStopped& stop) {
        if (stop.status != 0 && stop.status != 1) fuzz::Violated("a stop with another status");
        CheckLine(stop.message);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as the file would hold them, parsed as LoadReplay parses a file it has read.
    ReplayFile file;
    std::string error;
    if (!ParseReplay(std::vector<uint8_t>(data, data + size), file, error)) {
        CheckLine(error);
        return 0;
    }
    for (const BlockInfo& b : file.blocks)
        if (b.dataOffset + b.dataSize > file.bytes.size()) fuzz::Violated("a block beyond the file");
    Play(file);
    return 0;
}
