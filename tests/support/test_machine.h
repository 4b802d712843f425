#pragma once
// The machine of every unit test: the emulated PC over a test host with a virtual clock that only
// moves when the program sleeps, waits for a retrace, shows a frame (by `frameNanos`) or the test
// advances it, and a record of what the program did to the palette, the clock and the text
// console. Key bytes are queued by the test and handed over when the program takes its host's
// events, as from a real host; a test of the keyboard or the mouse module may also hand them
// over at once.
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace zulan {

class TestHost : public Host {
public:
    uint64_t MonotonicNanos() override { return now_; }
    TimeOfDay GetTimeOfDay() override;
    void SleepUntil(uint64_t nanos) override;
    void WaitRetrace() override;
    void FrameShown() override;
    void Poll() override {}
    bool NextEvent(HostEvent& event) override;
    uint8_t LockLights() override { return lockLights; }
    void Show(const Screen& screen) override { screen_ = &screen; }
    void TellPlayer(const std::string& message) override { toldPlayer.push_back(message); }
    // What the game told the player before the end (a window shows each in a message box).
    std::vector<std::string> toldPlayer;

    // Time: the clock starts at 0 ns, at the time of day `startTime`.
    uint64_t Now() const { return now_; }
    void Advance(uint64_t nanos) { now_ += nanos; }
    void AdvanceMs(uint64_t ms) { now_ += ms * 1000000ull; }

    // Input. A byte queued for a moment in the future is handed over by the first look for input
    // at or after it.
    void QueueScanByte(uint8_t byte, uint64_t atNanos = 0);
    void PressKey(int code, uint64_t atNanos = 0) { QueueScanByte(static_cast<uint8_t>(code & 0x7F), atNanos); }
    void ReleaseKey(int code, uint64_t atNanos = 0) {
        QueueScanByte(static_cast<uint8_t>((code & 0x7F) | 0x80), atNanos);
    }
    // Any event of the host, handed over with the queued bytes of the same moment.
    void QueueEvent(const HostEvent& event, uint64_t atNanos = 0);
    // The window closes at the first look for input at or after `atNanos`: the next pump throws
    // QuitRequest, once.
    void RequestQuit(uint64_t atNanos = 0) { quitAt_ = atNanos; }

    // Settings a test may change.
    TimeOfDay startTime{12, 0, 0, 0};
    uint8_t lockLights = 0;
    // Each frame shown moves the clock on by this, and then lets the test act between frames.
    uint64_t frameNanos = 0;
    std::function<void(int framesShown)> onFrame;

    // What happened.
    // The whole 6-bit palette at the start of every sleep, and each sleep's length.
    std::vector<std::array<uint8_t, 768>> paletteAtSleep;
    std::vector<uint64_t> sleeps;
    uint64_t SleptNanos() const;
    int retraces = 0;
    int framesShown = 0;

private:
    struct Queued {
        uint64_t at;
        HostEvent event;
    };
    uint64_t now_ = 0;
    const Screen* screen_ = nullptr;
    std::deque<Queued> input_;
    std::optional<uint64_t> quitAt_;
};

class TestMachine : public TestHost, public Machine {
public:
    explicit TestMachine(std::string commandLine = "", bool mousePresent = false, std::FILE* textEcho = nullptr);

    // The game's side of the machine, where the host has calls of the same name.
    using Machine::FrameShown;
    using Machine::GetTimeOfDay;
    using Machine::LockLights;
    using Machine::MonotonicNanos;
    using Machine::WaitRetrace;

    void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    void PrintText(std::string_view text) override;
    void EndTextLine() override;

    // Bytes fed go to the keyboard handler at once.
    void Feed(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) DeliverScanByte(b);
    }
    void MoveMouse(int driverX, int driverY) { MouseMovedTo(driverX, driverY); }
    void SetMouseButton(int button, bool down) { MouseButton(button, down); }

    // The text console: row (from 0) without trailing blanks, and every line ended so far.
    std::string TextRow(int row) const;
    const std::vector<std::string>& PrintedLines() const { return printedLines_; }

    struct PaletteWrite {
        uint8_t index, red, green, blue;
    };
    std::vector<PaletteWrite> paletteWrites;

private:
    std::vector<std::string> printedLines_;
    std::string currentLine_;
};

}  // namespace zulan
