#include "gfx/palette_effects.h"

#include "platform/timer.h"

namespace zulan {

namespace {

// One sweep over the live palette moving every component one step towards its target; true when
// anything moved. A fade goes on sweeping until a sweep finds nothing to do.
template <typename Step>
bool Sweep(Machine& machine, Step step) {
    bool changed = false;
    for (int e = 0; e < 256; ++e) {
        uint8_t rgb[3];
        machine.GetPaletteEntry(static_cast<uint8_t>(e), rgb[0], rgb[1], rgb[2]);
        // The |= calls step for every component even once something has moved; a short-circuiting
        // || would skip the rest.
        for (int k = 0; k < 3; ++k) changed |= step(rgb[k], e * 3 + k);
        machine.SetPaletteEntry(static_cast<uint8_t>(e), rgb[0], rgb[1], rgb[2]);
    }
    return changed;
}

// The closing sweep that finds nothing to do is delayed as well: a largest gap of 40 steps takes
// 41 sweeps and 41 delays.
template <typename Step>
void Fade(Machine& machine, int16_t delay, Step step) {
    bool changed;
    do {
        changed = Sweep(machine, step);
        if (delay != 0) DelayMs(machine, delay);
    } while (changed);
}

template <typename Map>
void SetEvery(Machine& machine, Map map) {
    for (int e = 0; e < 256; ++e) {
        uint8_t r, g, b;
        machine.GetPaletteEntry(static_cast<uint8_t>(e), r, g, b);
        map(e, r, g, b);
        machine.SetPaletteEntry(static_cast<uint8_t>(e), r, g, b);
    }
}

}  // namespace

uint8_t GreyShade(uint8_t red, uint8_t green, uint8_t blue) {
    // 0.30, 0.59 and 0.11 in 8-bit fixed point (77, 151, 28), rounded to the nearest step, as the
    // VGA BIOS sums a colour to grey.
    unsigned grey = (77u * red + 151u * green + 28u * blue + 0x80u) >> 8;
    return static_cast<uint8_t>(grey > 63 ? 63 : grey);
}

void SavePalette(Machine& machine, Palette& palette) {
    for (int e = 0; e < 256; ++e)
        machine.GetPaletteEntry(static_cast<uint8_t>(e), palette[e * 3], palette[e * 3 + 1], palette[e * 3 + 2]);
}

void RestorePalette(Machine& machine, const Palette& palette) {
    for (int e = 0; e < 256; ++e)
        machine.SetPaletteEntry(static_cast<uint8_t>(e), palette[e * 3], palette[e * 3 + 1], palette[e * 3 + 2]);
}

void FadeIn(Machine& machine, int16_t delay, const Palette& palette) {
    Fade(machine, delay, [&palette](uint8_t& c, int at) {
        if (c >= palette[at]) return false;
        ++c;
        return true;
    });
}

void FadeOut(Machine& machine, int16_t delay) {
    Fade(machine, delay, [](uint8_t& c, int) {
        if (c == 0) return false;
        --c;
        return true;
    });
}

void BlackOutPalette(Machine& machine) {
    for (int e = 0; e < 256; ++e) machine.SetPaletteEntry(static_cast<uint8_t>(e), 0, 0, 0);
}

void TurnPaletteGrey(Machine& machine) {
    SetEvery(machine, [](int, uint8_t& r, uint8_t& g, uint8_t& b) { r = g = b = GreyShade(r, g, b); });
}

void NegativePalette(Machine& machine) {
    SetEvery(machine, [](int, uint8_t& r, uint8_t& g, uint8_t& b) {
        r = static_cast<uint8_t>(63 - r);
        g = static_cast<uint8_t>(63 - g);
        b = static_cast<uint8_t>(63 - b);
    });
}

}  // namespace zulan
