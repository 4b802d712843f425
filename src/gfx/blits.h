#pragma once
// Image blocks drawn back onto pages: tiles, cursor, intro letters and the full-screen effects.
// All clipped drawing obeys the one clip rectangle; pages are drawn at offset 0.
#include <array>
#include <cstdint>

#include "gfx/page.h"

namespace zulan {

// 256 x cos(2 pi i / 256), rounded: the angle is in 256ths of a turn.
extern const std::array<int16_t, 256> CosTable;

// Cuts (x1, y1)-(x2, y2) of `source` (a page address) into an image block at `destination`.
void CaptureImage(const uint8_t* source, uint8_t* destination, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PutImage(const ClipRect& clip, uint8_t* page, const uint8_t* image, int16_t x, int16_t y, uint8_t transparent);
void PutImageScaled(const ClipRect& clip, uint8_t* page, const uint8_t* image, int16_t x, int16_t y, int16_t dw,
                    int16_t dh, uint8_t transparent);
// The rotated and displaced blits draw only on the screen's picture, even where the clip reaches
// past it.
void PutImageRotated(const ClipRect& clip, uint8_t* page, const uint8_t* image, int16_t x, int16_t y, int16_t angle,
                     int16_t zoom, uint8_t transparent);
// In place on `page` (a whole page, 64,006 bytes), row by row from the top: the mean of the eight
// neighbours (the intro's glow), or the fire rule (the mean of the pixel two rows below and the
// three below, less `decay`, never below 0). A pass ends early at the first pixel beyond offset
// 64,000; a neighbour past the picture reads the page's spare bytes, one outside the buffer reads 0.
void SmoothAreaMean(uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t passes);
void SmoothAreaFire(uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t passes, int16_t decay);
// `table` has `tableSize` entries (the game's wave table has 321); a look-up outside it reads 0.
void PutImageDisplaced(const ClipRect& clip, uint8_t* page, const uint8_t* image, const int16_t* table,
                       int tableSize, int16_t x, int16_t y, int16_t mode);
void RecolourImage(const uint8_t* source, uint8_t* destination, uint8_t from, uint8_t to);
// Destination pixel k = source pixel offsets[k], k < n * n; an offset outside the source's
// width x height pixels reads 0.
void RemapImage(uint8_t* destination, const uint8_t* source, const uint16_t* offsets, int16_t n);
// Both are whole pages (64,006 bytes) at offset 0; bytes outside them are neither read nor written.
void CopyRect(const ClipRect& clip, const uint8_t* source, uint8_t* destination, int16_t dx, int16_t dy, int16_t x1,
              int16_t y1, int16_t x2, int16_t y2, uint8_t transparent);

}  // namespace zulan
