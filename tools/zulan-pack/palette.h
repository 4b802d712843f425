#pragma once
// The game's colours. "wormz.pcx" carries the palette base; at start-up the game keeps its
// entries 1..15 (as 168..182), 127..149 and 192 and lays its own ramps over everything else.
// The packer follows the same steps, so pictures can name colours by what they will show.
#include <map>
#include <string>

#include "common.h"
#include "picture.h"

namespace zpack {

// The hand-picked colours from the palette source, by the index they end up at.
struct PaletteSource {
    std::map<int, Rgb> entries;           // 127..149, 168..182, 192
    std::map<std::string, int> names;     // name -> index
};
PaletteSource ReadPaletteSource(const fs::path& file);

// The two worm ramps the game writes for colour numbers c0 and c1: entries 149..167.
void ApplyPlayerColours(Palette& palette, int c0, int c1);
// The palette stored in "wormz.pcx".
Palette WormzPalette(const PaletteSource& source);
// What the display holds after start-up when "wormz.pcx" carried `wormz`.
Palette StartUpPalette(const Palette& wormz);
// The start-up palette with the default worm colours (4 and 11) in place, as during a game.
Palette GamePalette(const PaletteSource& source);

// Index of a named colour: a number, a ramp step ("red.8" is the brightest red, "grey.62" the
// lightest grey), "body.0".."body.7" for the worm shades, or a name from the palette source.
// -1 when the name is unknown.
int ColourIndex(const std::string& name, const PaletteSource& source);

}  // namespace zpack
