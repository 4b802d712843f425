#pragma once
// Fades and palette commands on the live palette: "SAVE", "FADEIN", "FADEOUT", "RESTORE",
// "BLACKOUT", "BW", "NEGATIVE" (any letter case). `delay` is in milliseconds between fade sweeps.
#include <cstdint>
#include <string_view>

#include "gfx/page.h"
#include "platform/machine.h"

namespace zulan {

void PaletteEffect(Machine& machine, std::string_view command, int16_t delay, Palette& palette);

}  // namespace zulan
