#pragma once
// 256-colour PCX pictures (version 5, run-length encoded, palette in the last 768 bytes), decoded
// into a page or as an image block.
#include <cstdint>
#include <string>

#include "files/places.h"
#include "gfx/page.h"
#include "platform/machine.h"

namespace zulan {

namespace LoadFlags {
constexpr uint16_t Block = 1;          // an image block at the given offset instead of a page picture
constexpr uint16_t SetPalette = 2;     // install the picture's palette in the display
constexpr uint16_t ReturnPalette = 4;  // hand the palette back as 6-bit components
}  // namespace LoadFlags

// Results besides the OpenResource errors: -2 "Not a PCX.", -3 unsupported version, and
// PcxDoesNotFit, with nothing written, for a picture that would reach past the end of the page:
// a block (or the size its header would give) that runs past the page, or page-mode rows that do.
// Anything else loads with result 0, whatever the file says: pixel data that end before the last
// row leave the rows decoded so far, a header cut short reads as zeros past the resource's end,
// and a palette window reaching in front of the file's first byte reads as 0 there.
constexpr int16_t PcxDoesNotFit = -6;

// `page` is a whole page (64,006 bytes); in block mode the block starts at `offset`.
// Messages go to the text console.
int16_t LoadPcx(const Places& places, Machine& machine, const std::string& name, uint8_t* page, uint16_t offset,
                Palette& palette, uint16_t flags);

}  // namespace zulan
