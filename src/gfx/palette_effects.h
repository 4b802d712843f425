#pragma once
// Fades and palette changes on the live palette, one entry at a time. A fade's `delay` is in
// milliseconds between its sweeps; the saved palette lives in the caller's variable.
#include <cstdint>

#include "gfx/page.h"
#include "platform/machine.h"

namespace zulan {

// The grey that `TurnPaletteGrey` gives a colour: 0.30 R + 0.59 G + 0.11 B, in the VGA BIOS's 8-bit fixed
// point (77, 151, 28 / 256) rounded to the nearest step.
uint8_t GreyShade(uint8_t red, uint8_t green, uint8_t blue);

// The live palette becomes `palette` (256 entries x R, G, B), and back.
void SavePalette(Machine& machine, Palette& palette);
void RestorePalette(Machine& machine, const Palette& palette);
// Every live component steps towards `palette` (up only) or towards black, a sweep at a time,
// until a sweep finds nothing to do.
void FadeIn(Machine& machine, int16_t delay, const Palette& palette);
void FadeOut(Machine& machine, int16_t delay);
void BlackOutPalette(Machine& machine);
void TurnPaletteGrey(Machine& machine);
void NegativePalette(Machine& machine);

}  // namespace zulan
