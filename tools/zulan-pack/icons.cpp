/*
 * Draws the program's icon from the game's own pictures and writes it as PNG files in several
 * sizes or as C++ source with a table of pixels. Both ways start from IconPicture, which lays a
 * worm and its food into a 16 x 16 picture of palette indexes. Indexes become colours only on the
 * way out, and index 0 counts as clear throughout. For a PNG, EncodePng lays out the rows, Stored
 * wraps them as a zlib stream and Chunk frames each piece.
 */
#include "icons.h"

#include <array>
#include <cstdio>
#include <string>

#include "art.h"
#include "palette.h"

namespace zpack {

namespace {

constexpr int IconPixels = 16;

// Colour 0 leaves the page as it was, so pictures can be laid over one another; pixels that fall
// outside the page are dropped.
void Blit(Picture& page, const Picture& image, int x0, int y0) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int c = image.At(x, y);
            if (c != 0 && page.Inside(x0 + x, y0 + y)) page.At(x0 + x, y0 + y) = static_cast<uint8_t>(c);
        }
}

Picture Tile(const Picture& sheet, int u) {
    // Tile u of the sheet lies at x = 6u + 1, 5 x 5; its worm shades become the first player's ramp.
    Picture tile(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t c = sheet.At(6 * u + 1 + x, y);
            // Eight shades move up together: 25 becomes 150 and 32 becomes 157.
            tile.At(x, y) = c >= 25 && c <= 32 ? static_cast<uint8_t>(c + 125) : c;
        }
    return tile;
}

// The worm tiles: 0 head, 1 tail end, 2 up and down, 3 left and right, 4..7 the corners joining
// top-left, left-bottom, bottom-right, right-top.
enum TileName { Head = 0, TailEnd = 1, UpDown = 2, LeftRight = 3, TopLeft = 4, LeftBottom = 5, BottomRight = 6, RightTop = 7 };

struct Cell {
    int x, y, tile;
};

// Tail at the bottom right, round the left side, head at the top right: a C round the apple.
constexpr std::array<Cell, 7> Worm = {{{2, 2, LeftRight},
                                       {1, 2, LeftRight},
                                       {0, 2, RightTop},
                                       {0, 1, UpDown},
                                       {0, 0, BottomRight},
                                       {1, 0, LeftRight},
                                       {2, 0, Head}}};

// The CRC that PNG uses, worked out bit by bit from the lowest. 0u - (crc & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is mixed in without a branch. Inverting
// at both ends lets an earlier result be passed as `crc` to carry on from it.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBig(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone while the CRC covers type and data, hence the joined body.
// `type` must have four characters.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
    PutBig(png, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig(png, Crc32(body.data(), body.size()));
}

// A zlib stream of stored blocks: icons are small, and no compression library is needed.
Bytes Stored(const Bytes& raw) {
    Bytes z = {0x78, 0x01};
    size_t at = 0;
    // Runs once even for empty input, as the stream needs a block marked as the last.
    do {
        // A stored block has 16 bits for its length. A 128 x 128 icon has 128 x (1 + 512) = 65,664
        // raw bytes and so takes two blocks, of 65,535 and 129.
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 closes the stream; it is taken over the raw bytes, without the block headers.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBig(z, (b << 16) | a);
    return z;
}

}  // namespace

Picture IconPicture(const fs::path& assets, Palette& palette) {
    PaletteSource colours = ReadPaletteSource(assets / "palette.txt");
    palette = GamePalette(colours);
    Picture sheet = ArtPicture(assets, "pictures/wormz.art:tiles", colours);
    Picture food = ArtPicture(assets, "pictures/items.art:food", colours);
    Picture icon(IconPixels, IconPixels, 0);
    // Three cells of five pixels with a clear pixel round them, as the worm lies in the arena.
    constexpr int Origin = 0;
    // The extra 1 moves the worm down a row, so it lies in columns 0..14 and rows 1..15: cell (2,
    // 2) starts at x = 10, y = 11.
    for (const Cell& c : Worm) Blit(icon, Tile(sheet, c.tile), Origin + 5 * c.x, Origin + 1 + 5 * c.y);
    // Worm[0] is the tail's cell and already holds a straight piece, which shows through where the
    // end tile is clear.
    Blit(icon, Tile(sheet, TailEnd), Origin + 5 * Worm[0].x, Origin + 1 + 5 * Worm[0].y);
    Blit(icon, food, Origin + 5, Origin + 6);
    return icon;
}

Bytes EncodePng(const Picture& picture, const Palette& palette, int scale) {
    const int w = picture.width * scale, h = picture.height * scale;
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig(header, static_cast<uint32_t>(w));
    PutBig(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, red green blue alpha, no interlace
    Chunk(png, "IHDR", header);
    Bytes raw;
    raw.reserve(static_cast<size_t>(h) * (1 + 4 * w));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            // Each pixel is repeated `scale` times both ways: at scale 3, columns 0, 1 and 2 all
            // read column 0.
            uint8_t c = picture.At(x / scale, y / scale);
            const Rgb& rgb = palette[c];
            raw.insert(raw.end(), {Expand6(rgb.r), Expand6(rgb.g), Expand6(rgb.b), static_cast<uint8_t>(c ? 255 : 0)});
        }
    }
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", {});
    return png;
}

void WriteIcons(const fs::path& assets, const fs::path& folder, const std::vector<int>& sizes) {
    Palette palette{};
    Picture icon = IconPicture(assets, palette);
    for (int size : sizes) {
        // Sizes are tested one at a time, so those before a bad one are already written. 48 passes
        // and gives scale 3.
        if (size <= 0 || size % IconPixels != 0) Fail("icon sizes are whole multiples of 16, not " + std::to_string(size));
        fs::path dir = folder / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(dir);
        WriteFileBytes(dir / "zulan.png", EncodePng(icon, palette, size / IconPixels));
    }
}

void WriteWindowIcon(const fs::path& assets, const fs::path& file) {
    Palette palette{};
    Picture icon = IconPicture(assets, palette);
    std::string text = "// Made by zulan-pack window-icon from the game's pictures (tools/zulan-pack/icons.cpp).\n"
                       "constexpr int WindowIconSize = " + std::to_string(IconPixels) + ";\n"
                       "constexpr uint32_t WindowIconPixels[] = {";
    for (int y = 0; y < IconPixels; ++y) {
        text += "\n   ";
        for (int x = 0; x < IconPixels; ++x) {
            uint8_t c = icon.At(x, y);
            const Rgb& rgb = palette[c];
            // A clear pixel is zero in all four bytes, not just in its alpha.
            uint32_t argb = c ? 0xFF000000u | uint32_t{Expand6(rgb.r)} << 16 | uint32_t{Expand6(rgb.g)} << 8 |
                                    Expand6(rgb.b)
                              : 0u;
            char word[16];
            std::snprintf(word, sizeof word, " 0x%08Xu,", static_cast<unsigned>(argb));
            text += word;
        }
    }
    text += "\n};\n";
    WriteFileBytes(file, Bytes(text.begin(), text.end()));
}

}  // namespace zpack
