#pragma once
// "lenz.dat": an unused word, the table's side n and n x n 16-bit offsets. The game captures
// the 51 x 51 pixels under the lens and builds its output block pixel by pixel from the table:
// output pixel k takes the captured pixel at offset entry k. The output keeps the captured
// block's 51-pixel rows, so entry k lands at column k mod 51, row k div 51.
#include "common.h"

namespace zpack {

struct LensShape {
    int size = 50;          // n, the entries the game uses: 2,500
    int blockWidth = 51;    // the captured block's width and height
    double magnify = 2.0;   // magnification at the middle of the glass
    double radius = 24.0;   // of the lens, rim included, in pixels
    double rim = 0.0;       // the width of its rim, 0 for none
    // The middle of the glass. The table fills the output's first 49 rows and one pixel of
    // the 50th; the rest of the block keeps what the game's sheet held before, so the glass
    // stays within those rows.
    double centreX = 25.0, centreY = 24.0;
};

Bytes LensTable(const LensShape& shape);

}  // namespace zpack
