#include "services/fire.h"

#include "gfx/blits.h"
#include "gfx/page.h"
#include "services/services.h"

namespace zulan {

namespace {

constexpr int FireTop = 100;      // first row of the fire in the sheet page
constexpr int SparkRow = 199;     // the row the sparks are laid on
constexpr int ShownFrom = 32000;  // sheet page rows 100..196 ...
constexpr int ShownAt = 32960;    // ... go to work page rows 103..199
constexpr uint16_t ShownBytes = 31040;

void WriteFirePalette(Machine& machine) {
    for (int i = 0; i < FirePaletteEntries; ++i) {
        uint8_t r, g, b;
        FirePaletteEntry(i, r, g, b);
        machine.SetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
    }
}

// A row of sparks at random gaps of 0..9 pixels, always one in the last column. The gap is
// drawn before the colour, spark by spark.
void LaySparks(Services& z) {
    int16_t x = 0;
    do {
        x = static_cast<int16_t>(x + z.platform.Random(10));
        if (x > 319) x = 319;
        uint16_t c = z.platform.Random(210);
        PutPixel(z.gfx.clip, z.SheetPage.data(), x, SparkRow, static_cast<uint8_t>(c + 20));
    } while (x != 319);
}

}  // namespace

void FirePaletteEntry(int index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    if (index < 64) {
        red = static_cast<uint8_t>(index);
        green = static_cast<uint8_t>(index / 3);
        blue = 0;
    } else if (index < 128) {
        red = 63;
        green = static_cast<uint8_t>(index / 3);
        blue = 0;
    } else {
        // The yellow's blue runs 72..89 and the DAC keeps its low six bits: 8..25.
        red = 63;
        green = 63;
        blue = static_cast<uint8_t>((index / 3 + 30) & 63);
    }
}

void StartFire(Services& z) {
    WriteFirePalette(z.machine);
    FireEffect(z);
}

void FireEffect(Services& z) {
    LaySparks(z);
    // Heat rises: every pixel of rows 100..198 from the four below it, less one.
    SmoothAreaFire(z.SheetPage.data(), 0, FireTop, 319, SparkRow - 1, 1, 1);
    CopyBytes(z.SheetPage.data() + ShownFrom, z.WorkPage.data() + ShownAt, ShownBytes);
}

}  // namespace zulan
