#pragma once
// The computer as the game sees it. Everything the logic needs of the machine goes through this
// one interface; the SDL window and the headless runner are its two implementations.
#include <cstdint>
#include <string>
#include <string_view>

namespace zulan {

// Video modes the game switches between: the 80 x 25 text log of start-up and the game's
// 320 x 200 256-colour mode.
constexpr uint16_t TextMode = 3;
constexpr uint16_t GraphicsMode = 0x13;

constexpr int DisplayWidth = 320;
constexpr int DisplayHeight = 200;
constexpr int DisplayBytes = DisplayWidth * DisplayHeight;

// Receives the keyboard's set-1 bytes, one at a time, on the program's own thread.
class ScanByteSink {
public:
    virtual void OnScanByte(uint8_t byte) = 0;

protected:
    ~ScanByteSink() = default;
};

struct TimeOfDay {
    uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// Thrown by a machine when the player closes the window, and by the game when a worm leaves the
// arena with that option on: the program then ends through its normal shutdown, saving the
// configuration.
struct QuitRequest {};

// Thrown by Shutdown and the error trap to end the program; caught in main, so every
// destructor runs and a test can catch it too.
struct ProgramExit {
    int status;
};

// Exit statuses of the program.
constexpr int ExitNormal = 0;
constexpr int ExitFailure = 1;   // start-up failure or the error trap
constexpr int ExitBadCommandLine = 2;

class Machine {
public:
    virtual ~Machine() = default;

    // Display: the shown frame (64,000 bytes, one palette index per pixel) and the 6-bit DAC.
    virtual uint8_t* DisplayPage() = 0;
    virtual void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) = 0;
    // Returns at the start of the next vertical retrace (70.086 a second).
    virtual void WaitRetrace() = 0;
    // A whole frame has just been copied to the display page.
    virtual void FrameShown() = 0;
    virtual uint16_t GetVideoMode(int16_t& columns) = 0;
    virtual void SetVideoMode(uint16_t mode) = 0;

    // The 80 x 25 text console (rows and columns count from 1, colours are the 16 text attributes).
    virtual void ClearText() = 0;
    virtual void SetTextCursor(int row, int column) = 0;
    virtual void SetTextColour(uint8_t foreground, uint8_t background) = 0;
    virtual void PrintText(std::string_view text) = 0;
    virtual void EndTextLine() = 0;

    // Keyboard: bytes are handed to the sink while the machine pumps its events.
    virtual void SetScanByteSink(ScanByteSink* sink) = 0;
    // Lock lights at the moment the keyboard handler is installed: bit 0 Scroll, 1 Num, 2 Caps.
    virtual uint8_t LockLights() = 0;
    // Lets the machine deliver pending events (keys, mouse, window). Cheap to call often.
    virtual void Pump() = 0;

    // Time: nanoseconds on a clock that never goes back, and the wall-clock time of day.
    virtual uint64_t MonotonicNanos() = 0;
    virtual TimeOfDay GetTimeOfDay() = 0;
    virtual void SleepNanos(uint64_t nanos) = 0;

    // The mouse driver's functions 0, 3, 5, 6 and 0Bh in driver units (640 x 200).
    virtual void MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) = 0;

    // The words the program was started with, joined by blanks.
    virtual const std::string& CommandLine() = 0;

    // The game tells when a round is in play (its pause screen is not): a window that loses the
    // keyboard then presses Pause for the player who has gone to another window.
    virtual void RoundInPlay(bool inPlay) { (void)inPlay; }

    // Something the player must know before the program ends (a save that failed), in a window
    // that would otherwise close without a word; the lines on standard error say it as well.
    virtual void TellPlayer(const std::string& message) { (void)message; }
};

}  // namespace zulan
