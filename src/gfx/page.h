#pragma once
// Pages, the clip rectangle, image blocks and the drawing primitives. Every screen builds its
// picture in the work page and copies it to the display in one piece.
#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace zulan {

// A page holds a 320 x 200 picture plus six spare bytes, so one image block of the whole screen
// (4 header bytes + 64,000 pixels) fits, and the snow's last speckle pair stays inside.
constexpr int PageBytes = 64006;
constexpr int PictureBytes = 64000;
constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
using ScreenPage = std::array<uint8_t, PageBytes>;

// 256 entries of (red, green, blue), 6 bits each.
using Palette = std::array<uint8_t, 768>;

struct ClipRect {
    int16_t xMin = 0, xMax = 319, yMin = 0, yMax = 199;
    bool Inside(int x, int y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

void SetClip(ClipRect& clip, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Unclipped bulk moves; a count of 0 means a whole picture (64,000 bytes).
void FillBytes(uint8_t* address, uint8_t colour, uint16_t count);
void CopyBytes(const uint8_t* source, uint8_t* destination, uint16_t count);

// n waits for the start of a vertical retrace; n <= 0 returns at once.
void WaitRetrace(Machine& machine, int16_t n);
// Shows a finished frame: the whole work page goes to the display.
void PresentFrame(Machine& machine, const uint8_t* workPage);

void PutPixel(const ClipRect& clip, uint8_t* page, int16_t x, int16_t y, uint8_t colour);
// A run of length div 4 groups of four bytes from (x clamped into the clip columns, y).
void FillSpan(const ClipRect& clip, uint8_t* page, int16_t x, int16_t y, int16_t length, uint8_t colour);
// With colourEnd != 0 the pen cycles colour .. colourEnd + 1.
void DrawLine(const ClipRect& clip, uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
              uint8_t colourEnd);
void DrawBox(const ClipRect& clip, uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
             uint8_t colourEnd);

// Image block: width x 8 and height as little-endian words, then the pixels row by row.
constexpr int ImageHeaderBytes = 4;
inline uint16_t ReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void WriteWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t ImageWidth(const uint8_t* block) { return static_cast<uint16_t>(ReadWord(block) / 8); }
inline uint16_t ImageHeight(const uint8_t* block) { return ReadWord(block + 2); }
inline void SetImageSize(uint8_t* block, uint16_t width, uint16_t height) {
    WriteWord(block, static_cast<uint16_t>(width * 8));
    WriteWord(block + 2, height);
}

}  // namespace zulan
