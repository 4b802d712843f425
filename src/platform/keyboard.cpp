/*
 * Turns the keyboard's set-1 byte stream into per-key flags that the game polls. ProcessScanByte
 * writes the flags while the machine takes its host's events; KeyEvent, AnyKeyDown and KeyChar
 * call Pump first so that waiting bytes arrive, then read the flags, and so can throw QuitRequest.
 * The machine delivers bytes between InstallKeyboard and RemoveKeyboard.
 */
#include "platform/keyboard.h"

#include "platform/key_chars.h"

namespace zulan {

namespace {

constexpr uint8_t PausePrefix[3] = {0xE1, 0x1D, 0x45};

constexpr bool IsLockKey(int code) { return code == Key::CapsLock || code == Key::NumLock || code == Key::ScrollLock; }

// The lock lights as the keyboard reports them: bit 0 Scroll, 1 Num, 2 Caps.
constexpr uint8_t LockBit(int code) { return code == Key::CapsLock ? 4 : (code == Key::NumLock ? 2 : 1); }

}  // namespace

Keyboard::~Keyboard() {
    if (state.installed) machine_.SetScanByteSink(nullptr);
}

void Keyboard::InstallKeyboard() {
    if (state.installed) return;
    state.lights = static_cast<uint8_t>(machine_.LockLights() & 7);
    machine_.SetScanByteSink(this);
    state.installed = 1;
}

void Keyboard::RemoveKeyboard() {
    if (!state.installed) return;
    machine_.SetScanByteSink(nullptr);
    ClearKeys();
    state.installed = 0;
}

void Keyboard::ProcessScanByte(uint8_t b) {
    uint8_t down = 1;
    // 0x1D and 0x45 are also Ctrl and NumLock, so a byte that continues the prefix must not set
    // its own key; the third match sets KeyPause instead.
    if (b == PausePrefix[state.pauseIndex]) {
        ++state.pauseIndex;
        down = 0;
        if (state.pauseIndex == 3) {
            state.pressed[KeyPause] = 1;
            state.pauseIndex = 0;
        }
    } else {
        state.pauseIndex = 0;
    }
    int code = b;
    if (b >= 0x80) {
        code = b - 0x80;
        down = 0;
        state.lockLatch = 0;
    }
    state.pressed[code] = down;
    // The latch keeps a held lock key's repeats from toggling its light again; the next byte from
    // 0x80 up re-arms it.
    if (down && !state.lockLatch && IsLockKey(code)) {
        state.lights = static_cast<uint8_t>(state.lights ^ LockBit(code));
        state.lockLatch = 1;
    }
}

int16_t Keyboard::KeyEvent(int code) {
    machine_.Pump();
    code &= 127;
    // The answer depends on the previous one: a key down for two polls, then up, gives 1, 255, 2,
    // 0.
    uint8_t before = state.reported[code];
    uint8_t result;
    if (state.pressed[code]) {
        result = before == 0 ? KeyPressed : KeyHeld;
    } else {
        result = before == KeyHeld ? KeyReleased : KeyUp;
    }
    state.reported[code] = result;
    if (code == KeyPause) state.pressed[KeyPause] = 0;
    return result;
}

int16_t Keyboard::AnyKeyDown() {
    machine_.Pump();
    for (uint8_t p : state.pressed)
        if (p) return 1;
    return 0;
}

void Keyboard::ClearKeys() {
    state.pressed.fill(0);
    state.reported.fill(0);
}

uint8_t Keyboard::KeyChar() {
    machine_.Pump();
    int code = 0;
    // The lowest code down wins: with A (30) and S (31) held, the result is A's character.
    for (; code < KeyPause; ++code) {
        if (code == Key::LeftShift || code == Key::RightShift || code == Key::Alt) continue;
        if (state.pressed[code]) break;
    }
    if (code == KeyPause) return 0;
    int layer = 0;
    if (state.pressed[Key::Alt]) layer = 2;
    else if (state.pressed[Key::LeftShift] || state.pressed[Key::RightShift]) layer = 1;
    return KeyCharTable[layer][code];
}

}  // namespace zulan
