#pragma once
// What the emulated PC needs from the world outside it, and nothing more: the time, waiting, the
// player's input as it comes, and a place to show the screen. The SDL window, the browser tab and
// the headless runner are hosts; a recording or a playback stands around one. Everything a PC did
// by itself (the keyboard's bytes and repeat, the mouse driver's counters, the DAC, the text
// console) is the emulated PC's own, written once in platform/machine.h.
#include <cstdint>
#include <string>

namespace zulan {

class Screen;

struct TimeOfDay {
    uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// The controls of a game pad as the game knows them.
enum class PadControl : uint8_t { Up, Left, Down, Right, Confirm, Back };
constexpr int PadControls = 6;

// One thing that happened outside: a key went down or up (known by its place on the keyboard, see
// platform/key_translation.h), the pointer moved or a button changed (pixels of the 320 x 200
// screen; 0 left, 1 right), a pad's control, the window closed or lost the keyboard, or a byte as
// a PC keyboard sends it (a script may give one), or a player steering worm 2 from another
// machine came or went (a game hosted over the network: the host hands it to the game with the
// keys, so that every machine that plays the game's stream posts it at the same moment).
enum class RemotePlayerChange : uint8_t { Joined, Left, Lost };
constexpr int RemotePlayerChanges = 3;

struct HostEvent {
    enum class Kind : uint8_t { KeyDown, KeyUp, PointerMove, PointerButton, Pad, Closed, FocusLost, ScanByte, RemotePlayer };
    static constexpr int Kinds = 9;

    Kind kind = Kind::Closed;
    bool down = false;     // PointerButton, Pad; FocusLost: the player went to another window (not
                           // a moment's loss while the window itself changes)
    int16_t code = 0;      // KeyDown/KeyUp: the key's position; PointerButton: the button; Pad: the
                           // PadControl; ScanByte: the byte; RemotePlayer: the RemotePlayerChange
    int16_t x = 0, y = 0;  // PointerMove, PointerButton: where the pointer is
    uint8_t player = 0;    // Pad: the player (0 or 1) the pad belongs to
};

class Host {
public:
    virtual ~Host() = default;

    // Time: nanoseconds on a clock that never goes back, and the wall-clock time of day.
    virtual uint64_t MonotonicNanos() = 0;
    virtual TimeOfDay GetTimeOfDay() = 0;

    // Pacing: return at that moment of the monotonic clock (at once when it has passed), at the
    // start of the next vertical retrace (70.086 a second), and after a whole frame has been put
    // on the display page (a loop that shows frames without waiting runs at a host's own rhythm).
    virtual void SleepUntil(uint64_t nanos) = 0;
    virtual void WaitRetrace() = 0;
    virtual void FrameShown() = 0;

    // Input: the program looks for input now (a host that is polled in a tight loop may nap
    // here); then takes what came, one event at a time, until there is none.
    virtual void Poll() = 0;
    virtual bool NextEvent(HostEvent& event) = 0;
    // The keyboard's lock lights when the keyboard handler is installed: bit 0 Scroll, 1 Num, 2 Caps.
    virtual uint8_t LockLights() = 0;

    // The screen to show from now on, the picture (page and palette) or the text console: the
    // host shows it whenever it has changed, reading it only during its own calls.
    virtual void Show(const Screen& screen) = 0;

    // Something the player must know before the program ends (a save that failed), in a window
    // that would otherwise close without a word; the lines on standard error say it as well.
    virtual void TellPlayer(const std::string& message) { (void)message; }
};

}  // namespace zulan
