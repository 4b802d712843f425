#pragma once
// Pictures as the game holds them: one palette index per pixel, row by row; palettes as 256
// entries of 6-bit red, green and blue, the values the game writes to the display.
#include <array>
#include <cstdint>
#include <vector>

#include "common.h"

namespace zpack {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Picture() = default;
    Picture(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Bytes the game needs to hold it as an image block: the 4-byte header and the pixels.
    int BlockBytes() const { return 4 + width * height; }
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
using Palette = std::array<Rgb, 256>;

// The 8-bit value a 6-bit component is shown as.
inline uint8_t Expand6(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// ZSoft PCX, version 5, one plane of 8 bits, run-length encoded per scan line, scan lines of an
// even byte count, and the palette behind a 0x0C marker at the end.
Bytes EncodePcx(const Picture& picture, const Palette& palette);
// Reads back what EncodePcx writes (and any other 8-bit single-plane PCX).
Picture DecodePcx(const Bytes& bytes, Palette* palette);

// An 8-bit BMP, each pixel drawn as a scale x scale square.
Bytes EncodeBmp(const Picture& picture, const Palette& palette, int scale);

}  // namespace zpack
