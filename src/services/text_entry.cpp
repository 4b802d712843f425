/*
 * Lets the player type into a fixed-width field or pick a key. EditField runs once a frame: it
 * pads the text with blanks, applies at most one step of editing, draws the result and trims it
 * back into the caller's string. The caller keeps the cursor, while the repeat and blink times
 * live in the shared EditRhythm. AssignKey instead blocks, polling the keyboard until it has an
 * answer.
 */
#include "services/text_entry.h"

#include <algorithm>

#include "gfx/font.h"
#include "gfx/page.h"
#include "platform/time_stamps.h"
#include "services/services.h"

namespace zulan {

namespace {

// About 0.21 seconds: a held key repeats 4.7 times a second, and the cursor blinks at that pace.
constexpr int32_t RepeatUnits = 1000;

constexpr uint8_t FieldStyle = TextStyle::Shaded;
constexpr uint8_t CursorColour = 204;

bool IsReservedKey(int k) {
    return k == Key::LeftOfOne || (k >= Key::F1 && k <= Key::F10) || (k >= Key::F11 && k <= Key::LastReserved);
}
// Codes 41 and 59 to 68 are left out, and so is the scan's 91 for no key.
bool IsAssignable(int k) { return (k >= 1 && k <= 40) || (k >= 42 && k <= 58) || (k >= 69 && k <= 86); }

// The first key code 2..90 that reports a new press, or 91 for none. Left Shift is passed over when
// another key is pressed with it: keys surrounded by the keyboard's extra shift bytes would
// otherwise always be taken as Left Shift. That look-ahead consumes the other key's press.
int ScanForPressedKey(Keyboard& keyboard) {
    for (int k = 2; k <= 90; ++k) {
        if (keyboard.KeyEvent(k) != KeyPressed) continue;
        if (k != Key::LeftShift) return k;
        bool other = false;
        for (int j = Key::LeftShift + 1; j <= KeyPause && !other; ++j) other = keyboard.KeyEvent(j) == KeyPressed;
        if (!other) return k;
    }
    return 91;
}

}  // namespace

void EditField(Services& z, uint8_t* page, std::string& text, int16_t x, int16_t y, int16_t colour,
               int16_t maxLength, const std::string& allowed, int16_t& cursor, int16_t inactive) {
    const ClipRect& clip = z.gfx.clip;
    const InstalledFont& font = z.gfx.font;
    auto fieldColour = static_cast<uint8_t>(colour);
    if (inactive != 0) {
        DrawText(clip, font, page, text, x, y, fieldColour, FieldStyle);
        return;
    }
    if (maxLength < 1) return;
    Keyboard& keyboard = z.platform.keyboard;
    EditFieldState& state = z.shared.EditRhythm;

    // The blanks let the cursor stand beyond the text: "Bob" in a field of 8 gets five of them.
    // Longer text is cut to the field.
    std::string buffer(static_cast<size_t>(maxLength), ' ');
    buffer.replace(0, std::min(text.size(), buffer.size()), text, 0, std::min(text.size(), buffer.size()));

    uint8_t key = keyboard.KeyChar();
    if ((keyboard.LockLights() & 4) && key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');

    int32_t now = z.platform.ReadTimeStamp();
    // A changed character acts at once, an unchanged one only after the repeat time. The initial
    // lastKey of -1 matches no character, so the first call always takes a step.
    if (TimeSince(now, state.lastKeyTime) > RepeatUnits || key != state.lastKey) {
        auto put = [&](int16_t at, char c) {
            if (at >= 1 && at <= maxLength) buffer[static_cast<size_t>(at - 1)] = c;
        };
        // Editing keys count whenever they are down, held or just let go, not only on a press.
        int pos = cursor;
        // Blanks the cursor's own position, then steps left; later characters do not close up.
        // After typing "Bob" the cursor is at 4, so the first step only moves it to 3 and the
        // second blanks the last b.
        if (keyboard.KeyEvent(Key::Backspace) != KeyUp) {
            put(static_cast<int16_t>(pos), ' ');
            --pos;
        }
        if (keyboard.KeyEvent(Key::Left) != KeyUp) --pos;
        if (keyboard.KeyEvent(Key::Right) != KeyUp) ++pos;
        if (keyboard.KeyEvent(Key::Home) != KeyUp) pos = 1;
        if (keyboard.KeyEvent(Key::End) != KeyUp) pos = maxLength;
        // Clamped before typing, so the character lands inside the field even if the cursor came
        // in out of range.
        pos = std::clamp(pos, 1, static_cast<int>(maxLength));
        // Typing overwrites rather than inserts. At the last position the cursor stays, and the
        // next character replaces that one.
        if (key >= 32 && (allowed.empty() || allowed.find(static_cast<char>(key)) != std::string::npos)) {
            put(static_cast<int16_t>(pos), static_cast<char>(key));
            if (pos < maxLength) ++pos;
        }
        cursor = static_cast<int16_t>(pos);
        state.lastKeyTime = now;
        state.lastKey = key;
    }

    int32_t blinkNow = z.platform.ReadTimeStamp();
    if (TimeSince(blinkNow, state.blinkTime) > RepeatUnits) {
        state.blinkTime = blinkNow;
        state.blinkOn = static_cast<int16_t>(state.blinkOn ^ 1);
    }
    if (state.blinkOn == 1) {
        int16_t w = 0;
        if (cursor > 1) {
            size_t n = std::min(static_cast<size_t>(cursor - 1), buffer.size());
            w = TextWidth(font, std::string_view(buffer).substr(0, n), FieldStyle);
        }
        DrawText(clip, font, z.WorkPage.data(), "_", static_cast<int16_t>(x + w), static_cast<int16_t>(y + 1),
                 CursorColour, 0);
    }
    DrawText(clip, font, page, buffer, x, y, fieldColour, FieldStyle);

    // Trailing blanks are dropped but the cursor is not moved back, so "A B" can be typed: after
    // the blank the text is "A" with the cursor at 3, and the next call pads it again before B
    // goes in.
    size_t end = buffer.find_last_not_of(' ');
    text = buffer.substr(0, end == std::string::npos ? 0 : end + 1);
}

int16_t AssignKey(Services& z) {
    Machine& machine = z.machine;
    const ClipRect& clip = z.gfx.clip;
    const InstalledFont& font = z.gfx.font;
    uint8_t* display = machine.DisplayPage();
    constexpr uint8_t PromptStyle = TextStyle::Shaded | TextStyle::Bold;
    DrawText(clip, font, display, "Press a key to assign", CentreText, 180, 201, PromptStyle);
    DrawText(clip, font, display, "ESC-aborts", CentreText, 189, 201, PromptStyle);
    machine.FrameShown();

    Keyboard& keyboard = z.platform.keyboard;
    for (;;) {
        int k = ScanForPressedKey(keyboard);
        if (IsAssignable(k)) return static_cast<int16_t>(k);
        if (IsReservedKey(k)) {
            // The work page holds the picture while the notice stands, so its former contents are
            // lost.
            CopyBytes(display, z.WorkPage.data(), 0);
            DrawText(clip, font, display, "This key cannot be used!", CentreText, 100, 192, PromptStyle);
            machine.FrameShown();
            z.platform.DelayMs(1000);
            CopyBytes(z.WorkPage.data(), display, 0);
            machine.FrameShown();
        }
        // Tested after the scan, so an assignable key found in the same pass wins over Esc.
        if (keyboard.KeyEvent(Key::Escape) != KeyUp) return 0;
        // The keys are polled, not waited for: rest a moment between passes.
        z.platform.DelayMs(1);
    }
}

}  // namespace zulan
