#include "gfx/blits.h"

#include <algorithm>
#include <climits>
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

inline bool Disjoint(const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x + na <= y || y + nb <= x;
}

inline bool Apart(const uint8_t* a, const uint8_t* b, int n) {
    return Disjoint(a, static_cast<size_t>(n), b, static_cast<size_t>(n));
}

void TransparentRunApart(uint8_t* __restrict out, const uint8_t* __restrict in, int n, uint8_t transparent) {
    auto group = [&](int c) {
        for (int k = 0; k < Group; ++k) {
            const uint8_t p = in[c + k];
            out[c + k] = p == transparent ? out[c + k] : p;
        }
    };
    int c = 0;
    for (; c + Group <= n; c += Group) group(c);
    if (c == n) return;
    if (n >= Group) {
        // The rest as one more group ending at the run's end: the pixels it works again are
        // written as they already are, since the run reads nothing it writes.
        group(n - Group);
        return;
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

// The clip rectangle as far as it lies on the screen: the effects' blits never write outside the
// picture, whatever the clip says.
ClipRect OnScreen(const ClipRect& clip) {
    return {std::max<int16_t>(clip.xMin, 0), std::min<int16_t>(clip.xMax, ScreenWidth - 1),
            std::max<int16_t>(clip.yMin, 0), std::min<int16_t>(clip.yMax, ScreenHeight - 1)};
}

// Eight 16-bit lanes and sixteen bytes worked as one: the compiler maps these onto the machine's
// vector registers.
typedef uint16_t Words8 __attribute__((vector_size(16)));
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

inline int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Narrows [first, last) to the c with 0 <= start + c * step < end.
void KeepInside(int64_t start, int64_t step, int64_t end, int& first, int& last) {
    int64_t lo = first, hi = last;
    if (step == 0) {
        if (start < 0 || start >= end) hi = lo;
    } else if (step > 0) {
        lo = std::max(lo, -FloorDiv(start, step));        // ceil(-start / step)
        hi = std::min(hi, -FloorDiv(start - end, step));  // ceil((end - start) / step)
    } else {
        lo = std::max(lo, FloorDiv(start - end, -step) + 1);  // start + c * step < end
        hi = std::min(hi, FloorDiv(start, -step) + 1);        // start + c * step >= 0
    }
    if (lo >= hi) {
        last = first;
        return;
    }
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
}

// samples[k] = pixels[index[k]] for k < n, four at a time.
void Gather(uint8_t* __restrict samples, const uint8_t* __restrict pixels, const uint16_t* __restrict index, int n) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        samples[k] = pixels[index[k]];
        samples[k + 1] = pixels[index[k + 1]];
        samples[k + 2] = pixels[index[k + 2]];
        samples[k + 3] = pixels[index[k + 3]];
    }
    for (; k < n; ++k) samples[k] = pixels[index[k]];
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
    const int w = block.width, h = block.height;
    const ClipRect screen = OnScreen(clip);
    const int cFirst = std::max(0, screen.xMin - x), cLast = std::min(w, screen.xMax - x + 1);
    const int rFirst = std::max(0, screen.yMin - y), rLast = std::min(h, screen.yMax - y + 1);
    if (cFirst >= cLast || rFirst >= rLast) return;
    // Per destination column the sample moves (B, A), per row (-A, B): 8 fraction bits. With a zoom
    // of at least 1 and a block of at most 8191 x 65535 pixels every position fits 32 bits.
    const int32_t a = CosTable[static_cast<uint8_t>(angle + 64)] * 100 / zoom;
    const int32_t b = CosTable[static_cast<uint8_t>(angle)] * 100 / zoom;
    const int32_t w2 = w / 2, h2 = h / 2;
    const int32_t u0 = 256 * w2 - w2 * b + h2 * a;
    const int32_t v0 = 256 * h2 - h2 * b - w2 * a;
    const uint8_t* pixels = block.pixels;

    if (w * h > 65536 || !Disjoint(image, ImageHeaderBytes + size_t(w) * size_t(h), page, PageBytes)) {
        // A picture larger than any page, or one inside the page it draws on (which reads back
        // what it has drawn): pixel by pixel.
        for (int r = rFirst; r < rLast; ++r) {
            const int out = (y + r) * ScreenWidth + x;
            int32_t u = u0 - r * a + cFirst * b, v = v0 + r * b + cFirst * a;
            for (int c = cFirst; c < cLast; ++c, u += b, v += a) {
                const int32_t su = u >> 8, sv = v >> 8;  // floor
                if (su < 0 || su >= w || sv < 0 || sv >= h) continue;
                const uint8_t p = pixels[sv * w + su];
                if (p != transparent) page[out + c] = p;
            }
        }
        return;
    }

    // The samples of a row are worked eight columns to a vector of 16-bit lanes. Each lane holds
    // its sample position as whole pixels (modulo 65,536) and 256ths; a sample inside the picture
    // has an offset sv * W + su below 65,536, so the lanes' 16-bit sums give it exactly.
    const Words8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const auto ai = static_cast<uint16_t>(a >> 8), af = static_cast<uint16_t>(a & 255);
    const auto bi = static_cast<uint16_t>(b >> 8), bf = static_cast<uint16_t>(b & 255);
    const Words8 laneAi = lane * ai, laneAf = lane * af, laneBi = lane * bi, laneBf = lane * bf;
    // Sixteen columns on: 16 A and 16 B split the same way.
    const auto a16 = static_cast<uint32_t>(16 * a), b16 = static_cast<uint32_t>(16 * b);
    const auto stepAi = static_cast<uint16_t>(a16 >> 8), stepAf = static_cast<uint16_t>(a16 & 255);
    const auto stepBi = static_cast<uint16_t>(b16 >> 8), stepBf = static_cast<uint16_t>(b16 & 255);
    const auto width = static_cast<uint16_t>(w);
    // Lanes for the eight columns from the one at u, v: the offset sv * W + su and the two
    // fractions. A fraction is kept in the lane's high byte with its top bit flipped, so adding
    // a step's fraction wraps the lane exactly when the whole part carries, and a signed
    // comparison of the old and new lane tells which lanes did.
    struct Lanes {
        Words8 offset, uf, vf;
    };
    auto lanesAt = [&](int32_t u, int32_t v) {
        Words8 uf = static_cast<uint16_t>(u & 255) + laneBf;
        const Words8 ui = static_cast<uint16_t>(u >> 8) + laneBi + (uf >> 8);
        Words8 vf = static_cast<uint16_t>(v & 255) + laneAf;
        const Words8 vi = static_cast<uint16_t>(v >> 8) + laneAi + (vf >> 8);
        return Lanes{vi * width + ui, ((uf & 255) << 8) ^ 0x8000, ((vf & 255) << 8) ^ 0x8000};
    };
    typedef int16_t Signed8 __attribute__((vector_size(16)));
    const auto offsetStep = static_cast<uint16_t>(stepAi * width + stepBi);
    const auto ufStep = static_cast<uint16_t>(stepBf << 8), vfStep = static_cast<uint16_t>(stepAf << 8);
    auto advance = [&](Lanes& l) {
        const Words8 uf = l.uf + ufStep, vf = l.vf + vfStep;
        // -1 in the lanes whose whole part carries.
        const auto uCarry = reinterpret_cast<Words8>(reinterpret_cast<Signed8>(l.uf) > reinterpret_cast<Signed8>(uf));
        const auto vCarry = reinterpret_cast<Words8>(reinterpret_cast<Signed8>(l.vf) > reinterpret_cast<Signed8>(vf));
        l.offset += offsetStep - uCarry + (vCarry & width);
        l.uf = uf;
        l.vf = vf;
    };

    uint16_t index[ScreenWidth + Group];
    uint8_t samples[ScreenWidth];
    for (int r = rFirst; r < rLast; ++r) {
        const int32_t rowU = u0 - r * a, rowV = v0 + r * b;
        // The columns whose samples fall inside the picture form one run, at most a screen wide.
        int first = cFirst, last = cLast;
        KeepInside(rowU, b, 256 * w, first, last);
        KeepInside(rowV, a, 256 * h, first, last);
        if (first >= last) continue;
        const int n = last - first;
        const int32_t u = rowU + first * b, v = rowV + first * a;
        Lanes low = lanesAt(u, v), high = lanesAt(u + 8 * b, v + 8 * a);
        // The last group may run past the run; its extra offsets are never used.
        for (int k = 0; k < n; k += Group) {
            std::memcpy(index + k, &low.offset, sizeof low.offset);
            std::memcpy(index + k + 8, &high.offset, sizeof high.offset);
            advance(low);
            advance(high);
        }
        Gather(samples, pixels, index, n);
        TransparentRunApart(page + (y + r) * ScreenWidth + x + first, samples, n, transparent);
    }
}

namespace {

void SmoothArea(uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t passes, bool mean,
                int16_t decay) {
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

}  // namespace

void SmoothAreaMean(uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t passes) {
    SmoothArea(page, x1, y1, x2, y2, passes, true, 0);
}

void SmoothAreaFire(uint8_t* page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t passes, int16_t decay) {
    SmoothArea(page, x1, y1, x2, y2, passes, false, decay);
}

namespace {

// Pixel by pixel in the picture's order: mode 1, and pictures inside the page they draw on.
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

inline Bytes16 Load16(const uint8_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store16(uint8_t* p, Bytes16 v) { std::memcpy(p, &v, sizeof v); }

// Sixteen rows of sixteen bytes.
struct Block16 {
    Bytes16 row[16];
};

// Interleaves rows i and i + 8 into rows 2i and 2i + 1.
inline Block16 Interleave(const Block16& x) {
    Block16 y;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        y.row[2 * i] =
            __builtin_shufflevector(x.row[i], x.row[i + 8], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        y.row[2 * i + 1] =
            __builtin_shufflevector(x.row[i], x.row[i + 8], 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    }
    return y;
}

// Four interleaves bring byte j of row i to byte i of row j.
inline Block16 Transposed(const Block16& x) { return Interleave(Interleave(Interleave(Interleave(x)))); }

// Modes 2 and 3 move every pixel of a picture row by the row's shift sideways (mode 2 only), then
// every pixel of a page column up or down by the column's lift. No two pixels meet at one place,
// so the order of drawing does not matter. Laid out column by column, a column's lift is a plain
// move of the whole column, so the blit works in three steps: the shifted rows are laid out
// across the clip columns, turned into columns in blocks of 16 x 16, and each block of the page
// is read from its sixteen columns at their lifts and turned back into rows. Every column of the
// scratch has 16 zeros above and below the picture's rows, so a column lifted (partly) past the
// picture reads zeros, which are transparent.
struct LiftScratch {
    static constexpr int RowsMax = 256;  // 255 picture rows, rounded up
    static constexpr int ColumnPitch = 16 + RowsMax + 16;
    uint8_t rows[RowsMax * ScreenWidth];         // picture row rFirst + k at row k
    uint8_t columns[ScreenWidth * ColumnPitch];  // row k of column i at i * pitch + 16 + k
};

// Draws the picture's rows rFirst..rLast - 1; `shifted` selects mode 2.
void Lift(const ClipRect& clip, uint8_t* page, const Block& block, const int16_t* table, int tableSize, int x, int y,
          int rFirst, int rLast, bool shifted) {
    // Drawing happens on the game's one thread; the scratch is laid out afresh by every call.
    static LiftScratch scratch;
    auto at = [table, tableSize](int i) { return i >= 0 && i < tableSize ? int{table[i]} : 0; };
    const int left = clip.xMin, n = clip.xMax - clip.xMin + 1;  // 1..320 columns
    const int count = rLast - rFirst;                           // 1..255 rows
    const int wide = (n + 15) & ~15, tall = (count + 15) & ~15;
    const int pitch = 16 + tall + 16;

    // The shifted rows; row k, column i shows picture column left + i - x - shift of row rFirst + k.
    for (int k = 0; k < tall; ++k) {
        uint8_t* row = scratch.rows + k * ScreenWidth;
        if (k >= count) {
            std::memset(row, 0, static_cast<size_t>(wide));
            continue;
        }
        const int r = rFirst + k;
        const int from = x + (shifted ? at(y + r) : 0) - left;
        const int i0 = std::clamp(from, 0, wide), i1 = std::clamp(from + block.width, 0, n);
        std::memset(row, 0, static_cast<size_t>(i0));
        if (i1 > i0) std::memcpy(row + i0, block.pixels + r * block.width + (i0 - from), static_cast<size_t>(i1 - i0));
        std::memset(row + std::max(i0, i1), 0, static_cast<size_t>(wide - std::max(i0, i1)));
    }
    // Into columns, with their zeros above and below.
    for (int i0 = 0; i0 < wide; i0 += 16) {
        for (int i = i0; i < i0 + 16; ++i) {
            std::memset(scratch.columns + i * pitch, 0, 16);
            std::memset(scratch.columns + i * pitch + 16 + tall, 0, 16);
        }
        for (int k0 = 0; k0 < tall; k0 += 16) {
            Block16 rows;
#pragma GCC unroll 16
            for (int j = 0; j < 16; ++j) rows.row[j] = Load16(scratch.rows + (k0 + j) * ScreenWidth + i0);
            const Block16 columns = Transposed(rows);
#pragma GCC unroll 16
            for (int j = 0; j < 16; ++j) Store16(scratch.columns + (i0 + j) * pitch + 16 + k0, columns.row[j]);
        }
    }

    // Picture row rFirst + k shows in page column left + i at page row top[i] + rFirst + k.
    const int multiple = shifted ? 2 : 1;
    int top[ScreenWidth];
    for (int i = 0; i < wide; ++i) top[i] = i < n ? y + multiple * at(left + i) : INT32_MAX / 2;

    for (int i0 = 0; i0 < wide; i0 += 16) {
        // The page rows this group of columns reaches inside the clip.
        int topMin = INT32_MAX, topMax = INT32_MIN;
        for (int i = i0; i < std::min(i0 + 16, n); ++i) {
            if (top[i] + rLast - 1 < clip.yMin || top[i] + rFirst > clip.yMax) continue;
            topMin = std::min(topMin, top[i]);
            topMax = std::max(topMax, top[i]);
        }
        if (topMin > topMax) continue;
        const int pyFirst = std::max<int>(clip.yMin, topMin + rFirst);
        const int pyLast = std::min<int>(clip.yMax, topMax + rLast - 1);
        const int width16 = std::min(16, n - i0);
        for (int py0 = pyFirst; py0 <= pyLast; py0 += 16) {
            // Sixteen page rows from py0: column i reads its rows from py0 - top[i] - rFirst on;
            // a start more than 16 above the picture or past it reads only zeros.
            Block16 columns;
#pragma GCC unroll 16
            for (int j = 0; j < 16; ++j) {
                const int i = i0 + j;
                const int k = std::clamp(py0 - top[i] - rFirst, -16, tall);
                columns.row[j] = Load16(scratch.columns + i * pitch + 16 + k);
            }
            const Block16 rows = Transposed(columns);
            const int rowsHere = std::min(16, pyLast - py0 + 1);
            for (int j = 0; j < rowsHere; ++j) {
                uint8_t* out = page + (py0 + j) * ScreenWidth + left + i0;
                const Bytes16 p = rows.row[j];
                if (width16 == 16) {
                    const Bytes16 clear = p == 0;
                    Store16(out, (Load16(out) & clear) | p);
                } else {
                    uint8_t bytes[16];
                    Store16(bytes, p);
                    TransparentRunApart(out, bytes, width16, 0);
                }
            }
        }
    }
}

}  // namespace

void PutImageDisplaced(const ClipRect& clip, uint8_t* page, const uint8_t* image, const int16_t* table,
                       int tableSize, int16_t x, int16_t y, int16_t mode) {
    const Block block(image);
    const ClipRect screen = OnScreen(clip);
    // A look-up outside the table finds no displacement.
    auto at = [table, tableSize](int i) { return i >= 0 && i < tableSize ? int{table[i]} : 0; };
    // Rows above the clip are skipped, drawing stops at the first row below it.
    const int rows = block.height & 0xFF;
    const int rFirst = std::max(0, screen.yMin - y), rLast = std::min(rows, screen.yMax - y + 1);
    if (rFirst >= rLast || screen.xMin > screen.xMax) return;
    const bool apart =
        Disjoint(image, ImageHeaderBytes + static_cast<size_t>(block.width) * static_cast<size_t>(rows), page, PageBytes);
    switch (mode) {
        case 1:
            Displace(screen, page, block, x, y, [&](int X, int Y, int& px, int& py) {
                px = at(X) + Y + x;
                py = Y + y;
            });
            break;
        case 2:
            if (apart) {
                Lift(screen, page, block, table, tableSize, x, y, rFirst, rLast, true);
                break;
            }
            Displace(screen, page, block, x, y, [&](int X, int Y, int& px, int& py) {
                px = X + at(Y);
                py = Y + 2 * at(px);
            });
            break;
        case 3:
            if (apart) {
                Lift(screen, page, block, table, tableSize, x, y, rFirst, rLast, false);
                break;
            }
            Displace(screen, page, block, x, y, [&](int X, int Y, int& px, int& py) {
                px = X;
                py = Y + at(X);
            });
            break;
        default:
            // Each row slides sideways as a whole.
            for (int r = rFirst; r < rLast; ++r) {
                const int sy = y + r;
                const int shifted = x + at(sy);
                const ColumnSpan span = ClipColumns(screen, shifted, block.width);
                if (span.last > span.first)
                    TransparentRun(page + sy * ScreenWidth + shifted + span.first,
                                   block.pixels + r * block.width + span.first, span.last - span.first, 0);
            }
            break;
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
