#include "gfx/blits.h"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace zulan {

namespace {

// cos on 0..pi/2 by its series; the table needs it at compile time.
constexpr double SeriesCos(double x) {
    double term = 1.0, sum = 1.0;
    for (int n = 1; n < 24; ++n) {
        term *= -x * x / ((2.0 * n - 1.0) * (2.0 * n));
        sum += term;
    }
    return sum;
}

constexpr int16_t Nearest(double v) {
    return static_cast<int16_t>(v >= 0 ? static_cast<int>(v + 0.5) : -static_cast<int>(-v + 0.5));
}

constexpr std::array<int16_t, 256> BuildCosTable() {
    std::array<int16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // Folded into the first quarter turn, so the table is exactly symmetric.
        int j = i > 128 ? 256 - i : i;
        bool negative = j > 64;
        if (negative) j = 128 - j;
        double c = SeriesCos(std::numbers::pi * j / 128.0);
        table[i] = Nearest(negative ? -256.0 * c : 256.0 * c);
    }
    return table;
}

constexpr std::array<int16_t, 256> CosValues = BuildCosTable();
static_assert(CosValues[0] == 256 && CosValues[64] == 0 && CosValues[128] == -256 && CosValues[192] == 0);
static_assert(CosValues[32] == 181 && CosValues[16] == 237);

// The pixel rows of an image block as the blits walk them.
struct Block {
    explicit Block(const uint8_t* image)
        : width(ImageWidth(image)), height(ImageHeight(image)), pixels(image + ImageHeaderBytes) {}
    int width;
    int height;
    const uint8_t* pixels;
};

// The columns c of a row starting at x that fall inside the clip columns: [first, last).
struct ColumnSpan {
    int first, last;
};
ColumnSpan ClipColumns(const ClipRect& clip, int x, int width) {
    return {std::max(0, clip.xMin - x), std::min(width, clip.xMax - x + 1)};
}

// Runs of pixels are worked in groups of 16 with a fixed inner count, so the compiler turns each
// group into one vector step; the rest of the run goes pixel by pixel.
constexpr int Group = 16;

inline bool Apart(const uint8_t* a, const uint8_t* b, int n) {
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x + static_cast<uintptr_t>(n) <= y || y + static_cast<uintptr_t>(n) <= x;
}

void TransparentRunApart(uint8_t* __restrict out, const uint8_t* __restrict in, int n, uint8_t transparent) {
    int c = 0;
    for (; c + Group <= n; c += Group)
        for (int k = 0; k < Group; ++k) {
            const uint8_t p = in[c + k];
            out[c + k] = p == transparent ? out[c + k] : p;
        }
    for (; c < n; ++c) {
        const uint8_t p = in[c];
        out[c] = p == transparent ? out[c] : p;
    }
}

// out[c] = in[c] for c < n, except where in[c] is the transparent colour. Overlapping runs are
// copied front to back, one byte after another.
inline void TransparentRun(uint8_t* out, const uint8_t* in, int n, uint8_t transparent) {
    if (n <= 0) return;
    if (Apart(out, in, n)) {
        TransparentRunApart(out, in, n, transparent);
        return;
    }
    for (int c = 0; c < n; ++c) out[c] = in[c] == transparent ? out[c] : in[c];
}

// One row of the fire rule into `fresh`: (two rows below + the three below) div 4 - decay, not
// below 0. `row` is the row's first pixel; rows below it are read only. With |decay| <= 255
// every value fits 16 bits, which lets a vector step hold twice as many pixels.
void FireRow(uint8_t* __restrict fresh, const uint8_t* __restrict row, int n, int16_t decay) {
    const uint8_t* below = row + ScreenWidth;
    auto cooled = [below, decay](int j) {
        const uint16_t sum = static_cast<uint16_t>(below[j + ScreenWidth] + below[j - 1] + below[j] + below[j + 1]);
        const int16_t v = static_cast<int16_t>((sum >> 2) - decay);
        return static_cast<uint8_t>(v < 0 ? 0 : v);
    };
    int i = 0;
    for (; i + Group <= n; i += Group)
        for (int k = 0; k < Group; ++k) fresh[i + k] = cooled(i + k);
    for (; i < n; ++i) fresh[i] = cooled(i);
}

// A page sample for the smoothing rules: a neighbour outside the page buffer reads as 0.
inline int Sample(const uint8_t* page, int offset) {
    return offset >= 0 && offset < PageBytes ? page[offset] : 0;
}

}  // namespace

const std::array<int16_t, 256> CosTable = CosValues;

void CaptureImage(const uint8_t* source, uint8_t* destination, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int width = x2 - x1 + 1;
    const int height = y2 - y1 + 1;
    SetImageSize(destination, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    uint8_t* out = destination + ImageHeaderBytes;
    for (int r = 0; r < height; ++r) {
        std::memmove(out, source + (y1 + r) * ScreenWidth + x1, static_cast<size_t>(width));
        out += width;
    }
}

void PutImage(const ClipRect& clip, uint8_t* page, const uint8_t* image, int16_t x, int16_t y, uint8_t transparent) {
    const Block block(image);
    const int rows = block.height & 0xFF;
    const ColumnSpan span = ClipColumns(clip, x, block.width);
    if (span.last <= span.first) return;
    for (int r = 0; r < rows; ++r) {
        const int sy = y + r;
        if (sy < clip.yMin) continue;
        if (sy > clip.yMax) break;
        TransparentRun(page + sy * ScreenWidth + x + span.first, block.pixels + r * block.width + span.first,
                       span.last - span.first, transparent);
    }
}

void PutImageScaled(const ClipRect& clip, uint8_t* page, const uint8_t* image, int16_t x, int16_t y, int16_t dw,
                    int16_t dh, uint8_t transparent) {
    if (dw < 1 || dh < 1) return;
    const Block block(image);
    // Source steps per destination pixel, 7 fraction bits.
    const uint16_t xs = static_cast<uint16_t>(static_cast<uint16_t>(block.width * 128) / dw);
    const uint16_t ys = static_cast<uint16_t>(static_cast<uint16_t>(block.height * 128) / dh);
    const ColumnSpan span = ClipColumns(clip, x, dw);
    uint32_t rowAt = 0;
    for (int r = 0; r < dh; ++r, rowAt += ys) {
        const int sy = y + r;
        if (sy < clip.yMin || sy > clip.yMax) continue;
        const uint8_t* in = block.pixels + (rowAt >> 7) * block.width;
        const int out = sy * ScreenWidth + x;
        uint32_t columnAt = uint32_t{xs} * static_cast<uint32_t>(span.first);
        for (int c = span.first; c < span.last; ++c, columnAt += xs) {
            const uint8_t p = in[columnAt >> 7];
            if (p != transparent) page[out + c] = p;
        }
    }
}

void PutImageRotated(const ClipRect& clip, uint8_t* page, const uint8_t* image, int16_t x, int16_t y, int16_t angle,
                     int16_t zoom, uint8_t transparent) {
    if (zoom < 1) return;
    const Block block(image);
    const int64_t w = block.width, h = block.height;
    // Per destination column the sample moves (B, A), per row (-A, B): 8 fraction bits.
    const int64_t a = CosTable[static_cast<uint8_t>(angle + 64)] * 100 / zoom;
    const int64_t b = CosTable[static_cast<uint8_t>(angle)] * 100 / zoom;
    const int64_t w2 = w / 2, h2 = h / 2;
    int64_t rowU = 256 * w2 - w2 * b + h2 * a;
    int64_t rowV = 256 * h2 - h2 * b - w2 * a;
    const ColumnSpan span = ClipColumns(clip, x, block.width);
    for (int r = 0; r < h; ++r, rowU -= a, rowV += b) {
        const int sy = y + r;
        if (sy < clip.yMin || sy > clip.yMax) continue;
        const int out = sy * ScreenWidth + x;
        int64_t u = rowU + span.first * b;
        int64_t v = rowV + span.first * a;
        for (int c = span.first; c < span.last; ++c, u += b, v += a) {
            const int64_t su = u >> 8, sv = v >> 8;  // floor
            if (su < 0 || su >= w || sv < 0 || sv >= h) continue;
            const uint8_t p = block.pixels[sv * w + su];
            if (p != transparent) page[out + c] = p;
        }
    }
}

void SmoothArea(uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t passes, int16_t decay) {
    const bool mean = (decay & 0xFF) == 0xFF;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = y1; y <= y2; ++y) {
            const int rowStart = y * ScreenWidth + x1;
            const int rowEnd = y * ScreenWidth + x2;  // inclusive
            if (rowStart > PictureBytes) goto nextPass;
            const int n = x2 - x1 + 1;
            if (!mean && decay >= -255 && decay <= 255 && n <= ScreenWidth && rowStart >= 0 && rowEnd <= PictureBytes &&
                rowEnd + 2 * ScreenWidth < PageBytes && rowStart - 1 + ScreenWidth >= 0) {
                // The fire rule reads only the rows below, none of which this pass has replaced yet
                // (a row no wider than the screen reads its own pixels only before it replaces
                // them), so a whole row can be worked at once.
                uint8_t fresh[ScreenWidth];
                FireRow(fresh, page + rowStart, n, decay);
                std::memcpy(page + rowStart, fresh, static_cast<size_t>(n));
                continue;
            }
            for (int x = x1; x <= x2; ++x) {
                const int o = y * ScreenWidth + x;
                if (o > PictureBytes) goto nextPass;
                if (o < 0) continue;
                int v;
                if (mean) {
                    v = (Sample(page, o - 1) + Sample(page, o + 1) + Sample(page, o + ScreenWidth - 1) +
                         Sample(page, o + ScreenWidth) + Sample(page, o + ScreenWidth + 1) +
                         Sample(page, o - ScreenWidth - 1) + Sample(page, o - ScreenWidth) +
                         Sample(page, o - ScreenWidth + 1)) / 8;
                } else {
                    v = (Sample(page, o + 2 * ScreenWidth) + Sample(page, o + ScreenWidth - 1) +
                         Sample(page, o + ScreenWidth) + Sample(page, o + ScreenWidth + 1)) / 4 - decay;
                    if (v < 0) v = 0;
                }
                page[o] = static_cast<uint8_t>(v);
            }
        }
    nextPass:;
    }
}

namespace {

template <typename Target>
void Displace(const ClipRect& clip, uint8_t* page, const Block& block, int x, int y, Target target) {
    const int rows = block.height & 0xFF;
    for (int r = 0; r < rows; ++r) {
        const int sy = y + r;
        if (sy < clip.yMin) continue;
        if (sy > clip.yMax) break;
        const uint8_t* in = block.pixels + r * block.width;
        for (int c = 0; c < block.width; ++c) {
            const uint8_t p = in[c];
            if (p == 0) continue;
            int px, py;
            target(x + c, sy, px, py);
            if (clip.Inside(px, py)) page[py * ScreenWidth + px] = p;
        }
    }
}

}  // namespace

void PutImageDisplaced(const ClipRect& clip, uint8_t* page, const uint8_t* image, const int16_t* table,
                       int tableSize, int16_t x, int16_t y, int16_t mode) {
    const Block block(image);
    // A look-up outside the table finds no displacement.
    auto at = [table, tableSize](int i) { return i >= 0 && i < tableSize ? int{table[i]} : 0; };
    switch (mode) {
        case 1:
            Displace(clip, page, block, x, y, [&](int X, int Y, int& px, int& py) {
                px = at(X) + Y + x;
                py = Y + y;
            });
            break;
        case 2:
            Displace(clip, page, block, x, y, [&](int X, int Y, int& px, int& py) {
                px = X + at(Y);
                py = Y + 2 * at(px);
            });
            break;
        case 3:
            Displace(clip, page, block, x, y, [&](int X, int Y, int& px, int& py) {
                px = X;
                py = Y + at(X);
            });
            break;
        default: {
            // Each row slides sideways as a whole.
            const int rows = block.height & 0xFF;
            for (int r = 0; r < rows; ++r) {
                const int sy = y + r;
                if (sy < clip.yMin) continue;
                if (sy > clip.yMax) break;
                const int shifted = x + at(sy);
                const ColumnSpan span = ClipColumns(clip, shifted, block.width);
                if (span.last > span.first)
                    TransparentRun(page + sy * ScreenWidth + shifted + span.first,
                                   block.pixels + r * block.width + span.first, span.last - span.first, 0);
            }
            break;
        }
    }
}

void RecolourImage(const uint8_t* source, uint8_t* destination, uint8_t from, uint8_t to) {
    std::memmove(destination, source, ImageHeaderBytes);
    const int count = static_cast<uint16_t>(ImageWidth(source) * ImageHeight(source));
    const uint8_t* in = source + ImageHeaderBytes;
    uint8_t* out = destination + ImageHeaderBytes;
    for (int k = 0; k < count; ++k) out[k] = in[k] == from ? to : out[k];
}

void RemapImage(uint8_t* destination, const uint8_t* source, const uint16_t* offsets, int16_t n) {
    const int pixels = ImageWidth(source) * ImageHeight(source);
    std::memmove(destination, source, ImageHeaderBytes);
    const uint8_t* in = source + ImageHeaderBytes;
    uint8_t* out = destination + ImageHeaderBytes;
    const int count = n > 0 ? n * n : 0;
    // The table comes from a file: an offset outside the source picture reads as 0.
    for (int k = 0; k < count; ++k) out[k] = offsets[k] < pixels ? in[offsets[k]] : 0;
}

void CopyRect(const ClipRect& clip, const uint8_t* source, uint8_t* destination, int16_t dx, int16_t dy, int16_t x1,
              int16_t y1, int16_t x2, int16_t y2, uint8_t transparent) {
    // Only the size is clamped (as unsigned words); the copy still starts where the caller said.
    auto below = [](int16_t a, int16_t b) { return static_cast<uint16_t>(a) < static_cast<uint16_t>(b); };
    const int16_t left = below(x1, clip.xMin) ? clip.xMin : x1;
    const int16_t top = below(y1, clip.yMin) ? clip.yMin : y1;
    const int16_t right = below(clip.xMax, x2) ? clip.xMax : x2;
    const int16_t bottom = below(clip.yMax, y2) ? clip.yMax : y2;
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0) return;
    for (int r = 0; r < height; ++r) {
        const int from = (y1 + r) * ScreenWidth + x1;
        const int to = (dy + r) * ScreenWidth + dx;
        // Neither page is read or written outside its buffer.
        const int first = std::max({0, -from, -to});
        const int last = std::min({width, PageBytes - from, PageBytes - to});
        if (last > first) TransparentRun(destination + to + first, source + from + first, last - first, transparent);
    }
}

}  // namespace zulan
