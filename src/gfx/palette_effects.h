#pragma once
// Fades and palette commands on the live palette: "SAVE", "FADEIN", "FADEOUT", "RESTORE",
// "BLACKOUT", "BW", "NEGATIVE" (any letter case). `delay` is in milliseconds between fade sweeps.
#include <cstdint>
#include <string_view>

#include "gfx/page.h"
#include "platform/machine.h"

namespace zulan {

// The grey that "BW" gives a colour: 0.30 R + 0.59 G + 0.11 B, in the VGA BIOS's 8-bit fixed
// point (77, 151, 28 / 256) rounded to the nearest step.
uint8_t GreyShade(uint8_t red, uint8_t green, uint8_t blue);

void PaletteEffect(Machine& machine, std::string_view command, int16_t delay, Palette& palette);

}  // namespace zulan
