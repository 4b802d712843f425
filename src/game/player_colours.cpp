#include "game/player_colours.h"

#include <array>

#include "game/game.h"
#include "gfx/palette_effects.h"

namespace zulan {

namespace {

// The worms' ramps start at the blue byte of entry 149, so each shade's blue is one step darker
// than its red and green.
constexpr int RampStartByte = 449;
constexpr int RampBytes = 27;

// n / d rounded to the nearest integer, halves to the even one (n, d > 0).
constexpr int RoundedDivide(int n, int d) {
    int q = n / d;
    int r = n % d;
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return q;
}

struct Shade {
    int k1, k2, k4;  // end up in red, green and blue
};

// Step e (0..8) of colour number c.
constexpr Shade ShadeOf(int16_t c, int e) {
    int s = 7 * e + 7;
    switch (c) {
        case 8: return {2 * e, RoundedDivide(s, 2), s};
        case 9: return {s, 4 * e, e};
        case 10: return {4 * e, 6 * e, 4 * e};
        case 11: return {s, RoundedDivide(s, 3), RoundedDivide(s, 2)};
        case 12: return {3 * e, 3 * e, 4 * e};
        default: {
            auto bits = static_cast<uint16_t>(c);
            return {(bits & 1) ? s : 0, (bits & 2) ? s : 0, (bits & 4) ? s : 0};
        }
    }
}

}  // namespace

void ApplyPlayerColours(Game& z, int16_t mode) {
    Palette& reference = z.shared.ReferencePalette;
    for (int q = 0; q < 2; ++q) {
        int at = RampStartByte + RampBytes * q;
        int16_t c = z.game.players[q].colour;
        for (int e = 8; e >= 0; --e) {
            Shade shade = ShadeOf(c, e);
            reference[at++] = static_cast<uint8_t>(shade.k4);
            reference[at++] = static_cast<uint8_t>(shade.k1);
            reference[at++] = static_cast<uint8_t>(shade.k2);
        }
    }
    if (mode & PlayerColourMode::SaveReference) SavePalette(z.machine, reference);
    if (mode & PlayerColourMode::RestoreReference) RestorePalette(z.machine, reference);
}

}  // namespace zulan
