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
    double magnify = 2.0;   // magnification at the centre
    double radius = 24.5;   // of the glass, in pixels around the block's centre
};

Bytes LensTable(const LensShape& shape);

}  // namespace zpack
