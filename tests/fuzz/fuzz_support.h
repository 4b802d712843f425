#pragma once
// What the fuzz targets share: the loaders read the input from memory files (nothing touches the
// file system), a lean machine to run them on, and the stop for a property that does not hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/memory_files.h"
#include "files/places.h"
#include "platform/machine.h"
#include "support/files.h"

namespace zulan::fuzz {

// Stops the run with a message when a property of a loader does not hold.
[[noreturn]] void Violated(const char* what);
// A line of a target's own figures, on the standard error the fuzzer keeps.
void Report(const std::string& line);
inline void Check(bool holds, const char* what) {
    if (!holds) Violated(what);
}

// The memory files every target reads from, and the places that hold only them: whatever names
// the input leads a loader to, it finds them in memory or not at all.
MemoryFiles& Files();
const Places& InMemory();
inline void SetFile(std::string_view name, const uint8_t* data, size_t size) { Files().Set(name, data, size); }
inline void SetFile(std::string_view name, std::string_view bytes) { Files().Set(name, bytes); }
inline std::string_view Bytes(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The line a failed start-up ends on: the archive and member with what is wrong, or the archive
// that is not there.
inline bool EndsOnAFault(const std::string& last) {
    return last.rfind("zulan.dat: ", 0) == 0 || last.rfind("Cannot find ", 0) == 0;
}

// An archive "QBr~", version 31, the members in the order given (names as the archive spells them).
inline std::string Archive(const std::vector<std::pair<std::string, std::string>>& members) {
    return test::BuildArchive(members);
}
using test::AppendWord;

// The fuzzers' host: a virtual clock that moves when the program waits, and, when asked, a key
// held down from the first look for input on (which ends the start-up log's wait at once).
class FuzzHost final : public Host {
public:
    uint64_t MonotonicNanos() override { return now_; }
    TimeOfDay GetTimeOfDay() override { return {12, 0, 0, 0}; }
    void SleepUntil(uint64_t nanos) override { now_ = nanos > now_ ? nanos : now_; }
    void WaitRetrace() override { now_ += 14268000; }  // one frame at 70 Hz
    void FrameShown() override { ++frames; }
    void Poll() override { keyDue_ = holdKey; }
    bool NextEvent(HostEvent& event) override {
        if (!keyDue_) return false;
        // The held key's make again at every look, as the keyboard repeats it: the first one the
        // keyboard handler is there for presses it.
        keyDue_ = false;
        event = HostEvent{};
        event.kind = HostEvent::Kind::ScanByte;
        event.code = 57;  // the space bar
        return true;
    }
    uint8_t LockLights() override { return 0; }
    void Show(const Screen&) override {}

    bool holdKey = false;
    int frames = 0;

private:
    uint64_t now_ = 0;
    bool keyDue_ = false;
};

// A machine that keeps no record beyond the last line of the text console and the count of
// palette writes.
struct FuzzHostHolder {
    FuzzHost fuzzHost;
};

class FuzzMachine final : private FuzzHostHolder, public Machine {
public:
    explicit FuzzMachine(bool mouse = false, std::string commandLine = {})
        : Machine(fuzzHost, MachineOptions{std::move(commandLine), nullptr, mouse, true}),
          holdKey(fuzzHost.holdKey),
          frames(fuzzHost.frames) {}

    void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override {
        ++paletteWrites;
        Machine::SetPaletteEntry(index, red, green, blue);
    }
    // The text console keeps only its last line: nothing reads the screen back, and
    // scrolling a whole screen for every line of a log would be most of a run's work.
    void PrintText(std::string_view text) override { line_.append(text); }
    void EndTextLine() override {
        lastLine.swap(line_);
        line_.clear();
        ++lines;
    }

    bool& holdKey;
    int& frames;
    int paletteWrites = 0;
    int lines = 0;
    std::string lastLine;  // the last line ended on the text console

private:
    std::string line_;
};

}  // namespace zulan::fuzz
