#pragma once
// The fire that burns behind the high-score table: it lives in rows 100..199 of the sheet page
// and is shown on rows 103..199 of the work page.
#include <cstdint>

namespace zulan {

struct Services;

namespace FireMode {
constexpr int16_t SetUp = -1;  // write the fire palette, then one step
constexpr int16_t Step = 0;
}  // namespace FireMode

// One step of the fire; the caller clears the sheet page before the first one.
void FireEffect(Services& z, int16_t& mode);

// Entries 0..177 of the palette while the fire burns: black, red, orange, yellow.
void FirePaletteEntry(int index, uint8_t& red, uint8_t& green, uint8_t& blue);
constexpr int FirePaletteEntries = 178;

}  // namespace zulan
