#pragma once
// The crossing-lines wipe that grows at the end of the intro and shrinks away on the menu.
#include <cstdint>

#include "gfx/page.h"

namespace zulan {

// The figure of a wipe of the given size: for i = 1, 5, 9, ... up to the size, a line falling
// from the left edge to the right and one crossing it from the top edge to the bottom.
void DrawLineWipe(const ClipRect& clip, uint8_t* page, int16_t size);

// Halves go to the even neighbour, as the game has always rounded.
int16_t RoundHalfEven(double v);

}  // namespace zulan
