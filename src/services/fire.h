#pragma once
// The fire that burns behind the high-score table: it lives in rows 100..199 of the sheet page
// and is shown on rows 103..199 of the work page.
#include <cstdint>

namespace zulan {

struct Services;

// The fire's set-up: the fire palette, then one step. The caller clears the sheet page first.
void StartFire(Services& z);
// One step of the fire: new sparks, the heat rising, the fire copied into the work page.
void FireEffect(Services& z);

// Entries 0..177 of the palette while the fire burns: black, red, orange, yellow.
void FirePaletteEntry(int index, uint8_t& red, uint8_t& green, uint8_t& blue);
constexpr int FirePaletteEntries = 178;

}  // namespace zulan
