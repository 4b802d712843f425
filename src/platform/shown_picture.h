#pragma once
// What a window (the SDL one or the browser's canvas) last showed, and whether the machine's
// screen has changed since: a new palette or video mode, a changed text screen or blink phase, or
// display bytes that differ from the shown ones. A window shows at most one picture a retrace and
// only when something changed, so a still screen costs nothing.
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/screen.h"
#include "platform/text_glyphs.h"

namespace zulan {

class ShownPicture {
public:
    // The game has shown a frame: the display page is worth comparing even within this retrace.
    void FrameHint() { frameHint_ = true; }
    // The next look shows a picture whatever it finds (the window's layout changed, the program ends).
    void Forget() {
        lastPresentTick_ = ~0ull;
        shownMode_ = 0xFFFF;
    }

    // Whether a picture is due at this retrace: none has been shown at it yet and the screen
    // differs from the one shown (or `forced`).
    bool Due(const Screen& m, uint64_t tick, bool forced = false) {
        if (tick == lastPresentTick_) return false;
        bool dirty = forced || m.DacVersion() != shownDac_ || m.VideoMode() != shownMode_;
        if (!dirty && m.VideoMode() == TextMode) {
            dirty = m.Text().Version() != shownText_ || CursorBlinkOn(tick) != shownCursor_ ||
                    CharacterBlinkOn(tick) != shownBlink_;
        } else if (!dirty && (frameHint_ || tick != lastCheckTick_)) {
            // The game may also write the display page directly; once a retrace is enough to look.
            lastCheckTick_ = tick;
            dirty = std::memcmp(m.DisplayMemory(), page_.data(), DisplayBytes) != 0;
        }
        frameHint_ = false;
        return dirty;
    }

    // The text screen as it is drawn at this retrace.
    void TextDrawn(const Screen& m, uint64_t tick) {
        shownText_ = m.Text().Version();
        shownCursor_ = CursorBlinkOn(tick);
        shownBlink_ = CharacterBlinkOn(tick);
    }
    // The picture is on the window: its palette and mode, at this retrace.
    void Shown(const Screen& m, uint64_t tick) {
        shownDac_ = m.DacVersion();
        shownMode_ = m.VideoMode();
        lastPresentTick_ = tick;
    }
    // The last picture's palette and mode are the machine's now.
    bool SamePalettedMode(const Screen& m) const {
        return shownMode_ == m.VideoMode() && shownDac_ == m.DacVersion();
    }
    // The display bytes last shown (the window copies them here as it shows them).
    uint8_t* Page() { return page_.data(); }

private:
    std::array<uint8_t, DisplayBytes> page_{};
    uint32_t shownDac_ = ~0u;
    uint32_t shownText_ = ~0u;
    uint16_t shownMode_ = 0xFFFF;
    bool shownCursor_ = false, shownBlink_ = false;
    bool frameHint_ = false;
    uint64_t lastPresentTick_ = ~0ull;
    uint64_t lastCheckTick_ = ~0ull;
};

}  // namespace zulan
