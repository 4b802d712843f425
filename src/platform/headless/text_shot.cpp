/*
 * Writes the caller's pixels as an uncompressed 8-bit BMP: headers and the machine's palette are
 * built in memory, then the rows follow.
 */
#include "platform/headless/text_shot.h"

#include <array>
#include <cstdio>

#include "platform/text_glyphs.h"

namespace zulan {

namespace {

// Low byte first, whatever the machine's own order: 1078 becomes 36 04 00 00 in hex.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool SaveTextShot(Machine& machine, const std::string& file, const uint8_t* pixels) {
    // 1078 is 14 + 40 bytes of headers plus 256 palette entries of 4.
    constexpr uint32_t PixelsAt = 1078, Width = TextPixelWidth, Height = TextPixelHeight;
    std::array<uint8_t, PixelsAt> head{};
    head[0] = 'B';
    head[1] = 'M';
    Put32(&head[2], Width * Height + PixelsAt);
    Put32(&head[10], PixelsAt);
    Put32(&head[14], 40);
    Put32(&head[18], Width);
    Put32(&head[22], Height);
    head[26] = 1;  // planes
    head[28] = 8;  // bits per pixel
    Put32(&head[34], Width * Height);
    Put32(&head[38], 3790);
    Put32(&head[42], 3780);
    for (int e = 0; e < 256; ++e) {
        uint8_t r, g, b;
        machine.GetPaletteEntry(static_cast<uint8_t>(e), r, g, b);
        uint8_t* entry = &head[54 + 4 * e];
        // Blue comes first; a six-bit level of 63 becomes 252.
        entry[0] = static_cast<uint8_t>(b * 4);
        entry[1] = static_cast<uint8_t>(g * 4);
        entry[2] = static_cast<uint8_t>(r * 4);
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "zulan: shot %s not saved\n", file.c_str());
        return false;
    }
    bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    // A positive height means bottom row first. Rows get no padding, so Width must be a multiple
    // of 4.
    for (uint32_t y = Height; written && y-- > 0;) written = std::fwrite(pixels + y * Width, 1, Width, out) == Width;
    // Closing comes first so that it happens even after a failed write; it also reports a failed
    // flush.
    written = std::fclose(out) == 0 && written;
    if (!written) std::fprintf(stderr, "zulan: shot %s not saved\n", file.c_str());
    return written;
}

}  // namespace zulan
