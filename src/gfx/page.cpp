/*
 * Draws pixels, runs, lines and box outlines into pages of 320-byte rows, and moves whole pictures
 * between pages. Points and lines are tested against the clip rectangle, and that test is the only
 * bound on their writes, so a clip set through SetClip has to stay on the picture. FillSpan takes
 * just its row test and start column from the clip and then guards by the page size. DrawBox is
 * four calls of DrawLine, and PresentFrame goes through CopyBytes.
 */
#include "gfx/page.h"

#include <cstdlib>
#include <cstring>

namespace zulan {

// Sorts each pair of coordinates so that min <= max whichever corners are given; nothing is cut to
// the screen here.
void SetClip(ClipRect& clip, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    clip.xMin = x1 < x2 ? x1 : x2;
    clip.xMax = x1 < x2 ? x2 : x1;
    clip.yMin = y1 < y2 ? y1 : y2;
    clip.yMax = y1 < y2 ? y2 : y1;
}

void FillBytes(uint8_t* address, uint8_t colour, uint16_t count) {
    std::memset(address, colour, count == 0 ? PictureBytes : count);
}

// The two areas must not overlap, as memcpy requires.
void CopyBytes(const uint8_t* source, uint8_t* destination, uint16_t count) {
    std::memcpy(destination, source, count == 0 ? PictureBytes : count);
}

void WaitRetrace(Machine& machine, int16_t n) {
    for (int16_t i = 0; i < n; ++i) machine.WaitRetrace();
}

void PresentFrame(Machine& machine, const uint8_t* workPage) {
    // The count 0 moves the 64,000 picture bytes and leaves the page's spare bytes behind.
    CopyBytes(workPage, machine.DisplayPage(), 0);
    machine.FrameShown();
}

void PutPixel(const ClipRect& clip, uint8_t* page, int16_t x, int16_t y, uint8_t colour) {
    if (clip.Inside(x, y)) page[y * ScreenWidth + x] = colour;
}

void FillSpan(const ClipRect& clip, uint8_t* page, int16_t x, int16_t y, int16_t length, uint8_t colour) {
    if (y < clip.yMin || y > clip.yMax) return;
    if (x < clip.xMin) x = clip.xMin;
    if (x > clip.xMax) x = clip.xMax;
    // Only whole groups of four are drawn: a length of 10 gives 2 groups, 8 bytes. Moving x to the
    // clip's edge does not shorten the run.
    unsigned groups = static_cast<uint16_t>(length) / 4u;
    // The run is not cut at the right edge; the callers keep it inside the row. Only keep it
    // inside the page.
    size_t start = static_cast<size_t>(y) * ScreenWidth + static_cast<size_t>(x);
    size_t bytes = groups * 4u;
    if (start >= PageBytes) return;
    if (start + bytes > PageBytes) bytes = PageBytes - start;
    std::memset(page + start, colour, bytes);
}

void DrawLine(const ClipRect& clip, uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
              uint8_t colourEnd) {
    int dx = std::abs(x1 - x2);
    int dy = std::abs(y1 - y2);
    int stepX = x1 > x2 ? -1 : 1;
    int stepY = y1 > y2 ? -1 : 1;
    if (dx == 0 || dy == 0) {
        // Straight across or down (the puzzle's grid, the boxes): the same points and stripes,
        // without the error term, and only the points inside the clip visited.
        const int n = dx + dy + 1;
        const int sx = dy == 0 ? stepX : 0, sy = dy == 0 ? 0 : stepY;
        // Solves for the steps instead of testing each point: from -5, step 1, low 0, count 11
        // gives first = 5.
        auto inside = [](int from, int step, int low, int high, int count, int& first, int& last) {
            // The steps i in [first, last) for which low <= from + step * i <= high.
            if (step == 0) {
                first = 0;
                last = from >= low && from <= high ? count : 0;
                return;
            }
            const int a = step > 0 ? low - from : from - high, b = step > 0 ? high - from : from - low;
            first = std::max(a, 0);
            last = std::min(b + 1, count);
        };
        int firstX = 0, lastX = 0, firstY = 0, lastY = 0;
        inside(x1, sx, clip.xMin, clip.xMax, n, firstX, lastX);
        inside(y1, sy, clip.yMin, clip.yMax, n, firstY, lastY);
        const int first = std::max(firstX, firstY), last = std::min(lastX, lastY);
        if (first >= last) return;
        uint8_t pen = colour;
        if (colourEnd != 0)
            for (int i = 0; i < first; ++i) pen = colourEnd < pen ? colour : static_cast<uint8_t>(pen + 1);
        const int stride = sy * ScreenWidth + sx;
        int at = (y1 + sy * first) * ScreenWidth + x1 + sx * first;
        for (int i = first; i < last; ++i, at += stride) {
            page[at] = pen;
            if (colourEnd != 0) pen = colourEnd < pen ? colour : static_cast<uint8_t>(pen + 1);
        }
        return;
    }
    bool shallow = dx >= dy;
    int n = (shallow ? dx : dy) + 1;
    // The extra -1 makes a steep line step sideways late on a tie, where a shallow one steps
    // early: (0,0)-(1,2) passes (0,1), but (0,0)-(2,1) passes (1,1).
    int e = shallow ? 2 * dy - dx : 2 * dx - dy - 1;
    int x = x1, y = y1;
    uint8_t pen = colour;
    for (int i = 0; i < n; ++i) {
        if (clip.Inside(x, y)) page[y * ScreenWidth + x] = pen;
        if (shallow) {
            if (e < 0) {
                e += 2 * dy;
            } else {
                e += 2 * (dy - dx);
                y += stepY;
            }
            x += stepX;
        } else {
            if (e < 0) {
                e += 2 * dx;
            } else {
                e += 2 * (dx - dy);
                x += stepX;
            }
            y += stepY;
        }
        if (colourEnd != 0) pen = colourEnd < pen ? colour : static_cast<uint8_t>(pen + 1);
    }
}

void DrawBox(const ClipRect& clip, uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
             uint8_t colourEnd) {
    // The stripes restart on each edge, and the vertical edges, drawn last, decide the corner
    // colours.
    DrawLine(clip, page, x1, y1, x2, y1, colour, colourEnd);
    DrawLine(clip, page, x1, y2, x2, y2, colour, colourEnd);
    DrawLine(clip, page, x1, y1, x1, y2, colour, colourEnd);
    DrawLine(clip, page, x2, y1, x2, y2, colour, colourEnd);
}

}  // namespace zulan
