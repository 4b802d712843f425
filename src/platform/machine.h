#pragma once
// The PC the game runs on, emulated once for every host: the VGA's display page, DAC and video
// modes, the text console, the keyboard (host keys become the bytes a PC keyboard sends, with its
// repeat and its lock lights), the mouse driver's counters and functions, and the game pads as
// keys. Everything that really comes from outside (time, waits, input, showing the screen) goes
// through the host below it (platform/host.h).
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/key_translation.h"
#include "platform/screen.h"

namespace zulan {

// Receives the keyboard's set-1 bytes, one at a time, on the program's own thread.
class ScanByteSink {
public:
    virtual void OnScanByte(uint8_t byte) = 0;

protected:
    ~ScanByteSink() = default;
};

// Thrown by the machine when the player closes the window, and by the game when a worm leaves the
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

struct MachineOptions {
    // The words the program was started with, joined by blanks.
    std::string commandLine;
    // Every finished line of the text console is echoed here too (nullptr: nowhere).
    std::FILE* textEcho = stdout;
    bool mouse = false;  // a mouse driver answers
    // Losing the keyboard while a round is in play presses Pause.
    bool pauseOnFocusLoss = true;
};

// The mouse driver's answer to "position and buttons": buttons (bit 0 left, bit 1 right) and the
// pointer in driver units (0..639, 0..199).
struct MouseReading {
    int16_t buttons = 0, column = 0, row = 0;
};

class Machine {
public:
    Machine(Host& host, MachineOptions options);
    virtual ~Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Display: the shown frame (64,000 bytes, one palette index per pixel) and the 6-bit DAC.
    uint8_t* DisplayPage() { return screen_.display_.data(); }
    // A test's machine watches the palette writes and the console lines as they come.
    virtual void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
    void GetPaletteEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) const;
    // Returns at the start of the next vertical retrace (70.086 a second).
    void WaitRetrace();
    // A whole frame has just been copied to the display page.
    void FrameShown();
    uint16_t VideoMode() const { return screen_.videoMode_; }
    // Character columns of the current mode: 80 in text, 40 in the 320 x 200 mode.
    int16_t TextColumns() const { return screen_.videoMode_ == TextMode ? 80 : 40; }
    void SetVideoMode(uint16_t mode);

    // The 80 x 25 text console (rows and columns count from 1, colours are the 16 text attributes).
    void ClearText() { screen_.text_.Clear(); }
    void SetTextCursor(int row, int column) { screen_.text_.SetCursor(row, column); }
    void SetTextColour(uint8_t foreground, uint8_t background) { screen_.text_.SetColour(foreground, background); }
    virtual void PrintText(std::string_view text) { screen_.text_.Print(text); }
    virtual void EndTextLine() { screen_.text_.EndLine(); }

    // Keyboard: bytes are handed to the sink while the machine takes its host's events.
    void SetScanByteSink(ScanByteSink* sink) { sink_ = sink; }
    // Lock lights at the moment the keyboard handler is installed: bit 0 Scroll, 1 Num, 2 Caps.
    uint8_t LockLights() { return host_.LockLights(); }
    // Takes what the host has for the program (keys, mouse, pads, the window). Cheap to call often.
    void Pump();

    // Time: nanoseconds on a clock that never goes back, and the wall-clock time of day.
    uint64_t MonotonicNanos() { return host_.MonotonicNanos(); }
    TimeOfDay GetTimeOfDay() { return host_.GetTimeOfDay(); }
    void SleepNanos(uint64_t nanos);

    // The mouse driver's functions. Without a driver nothing answers and every value stays as it
    // was passed. Reset (0): -1 with the number of buttons when there is a driver, else 0.
    int16_t ResetMouse(int16_t& buttons);
    // Position and buttons (3).
    MouseReading ReadMouse();
    // Presses (5) or releases (6) of `button` since the last such query for it; another button
    // number gives 0.
    int16_t MousePresses(int16_t button) { return ButtonCount(presses_, button); }
    int16_t MouseReleases(int16_t button) { return ButtonCount(releases_, button); }
    // Motion (0Bh) in mickeys since the last query, into x and y.
    void MouseMotion(int16_t& x, int16_t& y);

    const std::string& CommandLine() const { return options_.commandLine; }

    // The game tells when a round is in play (its pause screen is not) and the players' four
    // direction keys as its settings hold them now (up, left, down, right): in a round a pad
    // presses its player's keys and a lost keyboard pauses; outside one a pad moves through
    // the screens with the arrow keys, Enter and Esc.
    void RoundInPlay(bool inPlay, const std::array<std::array<int16_t, 4>, 2>& playerKeys);
    void RoundInPlay(bool inPlay) { RoundInPlay(inPlay, playerKeys_); }
    // Something the player must know before the program ends (see Host::TellPlayer).
    void TellPlayer(const std::string& message) { host_.TellPlayer(message); }
    bool RoundIsInPlay() const { return roundInPlay_; }

    // A game hosted over the network: whether a player on another machine steers worm 2 now, and
    // each coming or going not yet taken, oldest first, once, for the message line (which holds
    // two lines: of more since the last look the latest two are kept).
    bool RemotePlayerJoined() const { return remotePlayerJoined_; }
    bool TakeRemotePlayerChange(RemotePlayerChange& change);

    const Screen& GetScreen() const { return screen_; }
    const uint8_t* DisplayMemory() const { return screen_.DisplayMemory(); }
    const TextScreen& Text() const { return screen_.Text(); }
    const std::array<uint8_t, 768>& Dac() const { return screen_.Dac(); }
    uint32_t DacVersion() const { return screen_.DacVersion(); }
    Host& GetHost() { return host_; }

protected:
    void DeliverScanByte(uint8_t byte) {
        if (sink_) sink_->OnScanByte(byte);
    }
    // Pointer position in driver units (0..639, 0..199) and button changes (0 left, 1 right).
    void MouseMovedTo(int driverX, int driverY);
    void MouseButton(int button, bool down);

private:
    void TakeEvents();
    void Take(const HostEvent& event);
    void TakeKey(int position, bool down);
    void TakePad(int player, PadControl control, bool down);
    void PressCode(int code);
    void ReleaseCode(int code);
    void ReleaseEverything();
    void Deliver(const ScanBytes& bytes);
    int16_t ButtonCount(std::array<int16_t, 2>& counts, int16_t button);

    Host& host_;
    MachineOptions options_;
    Screen screen_;
    ScanByteSink* sink_ = nullptr;
    bool quitPending_ = false;
    bool remotePlayerJoined_ = false;
    std::array<RemotePlayerChange, 2> remoteChanges_{};
    size_t remoteChangesPending_ = 0;

    // Host keys down now, by position: a second down is the keyboard's repeat, an up of a key
    // never seen down (it went down before the window had the keyboard) sends nothing.
    std::array<bool, KeyPositionCount> held_{};

    // Pads: the key each player's control holds down, and how many controls hold each key (two
    // pads may press the same Enter).
    bool roundInPlay_ = false;
    std::array<std::array<int16_t, 4>, 2> playerKeys_{};
    std::array<std::array<int16_t, PadControls>, 2> padPressed_{};
    std::array<uint8_t, 128> padHolds_{};

    int16_t mouseX_ = 320, mouseY_ = 100, buttons_ = 0;
    std::array<int16_t, 2> presses_{}, releases_{};
    int16_t motionX_ = 0, motionY_ = 0;
};

}  // namespace zulan
