// The replay reader on any file, and the playback of whatever it accepts: a stand-in for the game
// makes the calls a game makes (the pump, the clock, the time of day, the mouse, waits, frames,
// round ends) for as long as the playback goes on, the whole file. Every file is refused with one
// line or played until it stops with one line; nothing reads outside the file and nothing runs for
// ever (a time-out of the fuzzer would show it). How long a file keeps the playback busy per byte
// is measured (for inputs of 512 bytes and more): the worst seen is said whenever it grows and
// when the run ends, and kept in $ZULAN_FUZZ_WORST when that names a file (bench/replay_bytes.sh).
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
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

std::string Text(const char* what, double nanosPerByte, size_t size) {
    return std::string("fuzz_replay: ") + what + " " + std::to_string(static_cast<uint64_t>(nanosPerByte)) +
           " ns per byte (" + std::to_string(size) + " bytes)";
}

// The slowest input per byte so far.
struct Worst {
    double nanosPerByte = 0;
    size_t size = 0;
    ~Worst() {
        if (size) fuzz::Report(Text("the slowest input played", nanosPerByte, size));
    }
} worst;

// Below this size the fixed cost of a playback (its machines) outweighs what the bytes make it do.
constexpr size_t MeasuredFrom = 512;

void Measure(const uint8_t* data, size_t size, std::chrono::steady_clock::duration took) {
    if (size < MeasuredFrom) return;
    const double perByte = std::chrono::duration<double, std::nano>(took).count() / static_cast<double>(size);
    if (perByte <= worst.nanosPerByte) return;
    worst.nanosPerByte = perByte;
    worst.size = size;
    fuzz::Report(Text("slowest so far", perByte, size));
    if (const char* keep = std::getenv("ZULAN_FUZZ_WORST")) {
        if (std::FILE* f = std::fopen(keep, "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
}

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
            for (uint64_t frame = 1;; ++frame) {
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
    const auto start = std::chrono::steady_clock::now();
    Play(file);
    Measure(data, size, std::chrono::steady_clock::now() - start);
    return 0;
}
