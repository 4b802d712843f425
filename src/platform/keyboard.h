#pragma once
// The keyboard handler: every byte the keyboard sends sets or clears one key's flag, and the rest
// of the game polls those flags. Two players share the keyboard, so any number of keys may be down.
#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace zulan {

// Results of KeyEvent.
constexpr int16_t KeyUp = 0;
constexpr int16_t KeyPressed = 1;
constexpr int16_t KeyReleased = 2;
constexpr int16_t KeyHeld = 255;

// The Pause key sends no break, so it stands as a pseudo key code of its own.
constexpr int KeyPause = 90;

// Key codes the game refers to by name (set-1 scan codes with the high bit removed).
namespace Key {
constexpr int Escape = 1, One = 2, Backspace = 14, Tab = 15, W = 17, Enter = 28, Ctrl = 29;
constexpr int A = 30, S = 31, D = 32, LeftOfOne = 41, LeftShift = 42, RightShift = 54, Alt = 56, Space = 57,
              CapsLock = 58;
constexpr int F1 = 59, F10 = 68, NumLock = 69, ScrollLock = 70;
constexpr int Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PageDown = 81;
constexpr int Delete = 83, F11 = 87, F12 = 88;
// The last of the three codes past the function keys that the game keeps for itself.
constexpr int LastReserved = 89;
}  // namespace Key

struct KeyState {
    std::array<uint8_t, 128> pressed{};
    std::array<uint8_t, 128> reported{};
    uint8_t lights = 0;
    uint16_t pauseIndex = 0;
    uint8_t lockLatch = 0;
    uint8_t installed = 0;
};

class Keyboard final : public ScanByteSink {
public:
    explicit Keyboard(Machine& machine) : machine_(machine) {}
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    ~Keyboard();

    void InstallKeyboard();
    void RemoveKeyboard();
    void ProcessScanByte(uint8_t byte);
    void OnScanByte(uint8_t byte) override { ProcessScanByte(byte); }

    int16_t KeyEvent(int code);
    int16_t AnyKeyDown();
    void ClearKeys();
    int16_t LockLights() const { return state.lights; }
    uint8_t KeyChar();

    KeyState state;

private:
    Machine& machine_;
};

}  // namespace zulan
