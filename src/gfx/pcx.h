#pragma once
// 256-colour PCX pictures (version 5, run-length encoded, palette in the last 768 bytes), decoded
// into a page or as an image block.
#include <cstdint>
#include <string>

#include "gfx/page.h"
#include "platform/machine.h"

namespace zulan {

namespace LoadFlags {
constexpr uint16_t Block = 1;          // an image block at the given offset instead of a page picture
constexpr uint16_t SetPalette = 2;     // install the picture's palette in the display
constexpr uint16_t ReturnPalette = 4;  // hand the palette back as 6-bit components
}  // namespace LoadFlags

// Results besides the OpenResource errors: -2 "Not a PCX.", -3 unsupported version, and
// PcxDoesNotFit when the sizes in the file cannot be right: a picture wider than 320 in page mode,
// a block that would run past the page, a width or height below 1, scan lines shorter than the
// width, a header or palette cut short (nothing is written then), or pixel data that end before
// the last row (the rows decoded so far stay).
constexpr int16_t PcxDoesNotFit = -6;

// `page` is a whole page (64,006 bytes); in block mode the block starts at `offset`.
// Messages go to the text console.
int16_t LoadPcx(Machine& machine, const std::string& name, uint8_t* page, uint16_t offset, Palette& palette,
                uint16_t flags);

}  // namespace zulan
