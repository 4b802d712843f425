#pragma once
// What the programs that drive the real SDL window share: events put into SDL's queue as if the
// window system had sent them, and a moving picture that differs in every frame, as a round does.
#include <SDL.h>

#include <cstdint>

#include "gfx/page.h"
#include "platform/machine.h"

namespace zulan::windowdriving {

inline void PushKey(SDL_Scancode scancode, bool down, bool repeat = false, uint16_t mods = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
}

inline void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

// A palette of ramps in every entry and a bar that moves on each frame over a changing ground.
class MovingPicture {
public:
    static void SetPalette(Machine& m) {
        for (int i = 0; i < 256; ++i)
            m.SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i & 63),
                              static_cast<uint8_t>((i >> 2) & 63), static_cast<uint8_t>(63 - (i & 63)));
    }
    // Draws the next frame into `page`.
    void Draw(uint8_t* page) {
        FillBytes(page, static_cast<uint8_t>(k_), 0);
        const auto x = static_cast<int16_t>(k_ % 280);
        for (int16_t y = 50; y < 150; ++y) FillSpan(clip_, page, x, y, 40, static_cast<uint8_t>(k_ + 128));
        ++k_;
    }

private:
    ClipRect clip_;
    uint64_t k_ = 0;
};

}  // namespace zulan::windowdriving
