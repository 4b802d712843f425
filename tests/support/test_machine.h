#pragma once
// The machine of every unit test: no window, a virtual clock that only moves when the program
// sleeps, waits for a retrace, shows a frame (by `frameNanos`) or the test advances it, and a
// record of what the program did to the palette, the clock and the text console. Key bytes and
// mouse moves are queued by the test and handed over when the program pumps its events, as the
// real machines do; a test of the keyboard or the mouse module may also hand them over at once,
// or answer the mouse driver's calls itself.
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine_base.h"

namespace zulan {

class TestMachine : public MachineBase {
public:
    explicit TestMachine(std::string commandLine = "", bool mousePresent = false, std::FILE* textEcho = nullptr);

    // Machine
    void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override;
    void WaitRetrace() override;
    void FrameShown() override;
    void PrintText(std::string_view text) override;
    void EndTextLine() override;
    uint8_t LockLights() override { return lockLights; }
    void Pump() override;
    uint64_t MonotonicNanos() override { return now_; }
    TimeOfDay GetTimeOfDay() override;
    void SleepNanos(uint64_t nanos) override;
    void MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) override;
    void RoundInPlay(bool playing) override { roundInPlay = playing; }
    void TellPlayer(const std::string& message) override { toldPlayer.push_back(message); }
    // What the game told the player before the end (a window shows each in a message box).
    std::vector<std::string> toldPlayer;

    // Time: the clock starts at 0 ns, at the time of day `startTime`.
    uint64_t Now() const { return now_; }
    void Advance(uint64_t nanos) { now_ += nanos; }
    void AdvanceMs(uint64_t ms) { now_ += ms * 1000000ull; }

    // Input. A byte queued for a moment in the future is delivered by the first Pump at or after it;
    // fed bytes go to the keyboard handler at once.
    void QueueScanByte(uint8_t byte, uint64_t atNanos = 0);
    void Feed(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) DeliverScanByte(b);
    }
    void PressKey(int code, uint64_t atNanos = 0) { QueueScanByte(static_cast<uint8_t>(code & 0x7F), atNanos); }
    void ReleaseKey(int code, uint64_t atNanos = 0) {
        QueueScanByte(static_cast<uint8_t>((code & 0x7F) | 0x80), atNanos);
    }
    // The first Pump at or after `atNanos` throws QuitRequest, once, as a closed window does.
    void RequestQuit(uint64_t atNanos = 0) { quitAt_ = atNanos; }
    void MoveMouse(int driverX, int driverY) { MouseMovedTo(driverX, driverY); }
    void SetMouseButton(int button, bool down) { MouseButton(button, down); }

    // The text console: row (from 0) without trailing blanks, and every line ended so far.
    std::string TextRow(int row) const;
    const std::vector<std::string>& PrintedLines() const { return printedLines_; }

    // Settings a test may change.
    TimeOfDay startTime{12, 0, 0, 0};
    uint8_t lockLights = 0;
    // Each frame shown moves the clock on by this, and then lets the test act between frames.
    uint64_t frameNanos = 0;
    std::function<void(int framesShown)> onFrame;
    // The mouse driver's answers, when the test gives them itself instead of moving the pointer.
    struct MouseAnswers {
        int16_t buttons = 0, column = 0, row = 0;
        int16_t leftPresses = 0, rightPresses = 0;
        int16_t leftReleases = 0, rightReleases = 0;
    };
    std::optional<MouseAnswers> mouseAnswers;

    // What happened.
    struct PaletteWrite {
        uint8_t index, red, green, blue;
    };
    std::vector<PaletteWrite> paletteWrites;
    // The whole 6-bit palette at the start of every sleep, and each sleep's length.
    std::vector<std::array<uint8_t, 768>> paletteAtSleep;
    std::vector<uint64_t> sleeps;
    uint64_t SleptNanos() const;
    int retraces = 0;
    int framesShown = 0;
    int pumps = 0;
    int mouseCalls = 0;
    int16_t lastReleaseQuery = -1;  // the button of the last release query
    bool roundInPlay = false;       // what the game last said of its round

private:
    struct QueuedByte {
        uint64_t at;
        uint8_t byte;
    };
    uint64_t now_ = 0;
    std::deque<QueuedByte> input_;
    std::optional<uint64_t> quitAt_;
    std::vector<std::string> printedLines_;
    std::string currentLine_;
};

}  // namespace zulan
