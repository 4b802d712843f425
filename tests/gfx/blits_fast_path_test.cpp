// PutImageRotated and PutImageDisplaced do not walk the picture pixel by pixel: they work whole
// rows at a time, clip once per row and gather the samples into runs the compiler vectorises.
// This test draws a great many pictures through them and through a plain transcription of their
// drawing rules kept here, on pages full of noise, and wants every byte of the pages to agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/blits.h"
#include "gfx/page.h"

namespace zulan {
namespace {

// Rounds towards minus infinity.
int32_t FloorDiv(int32_t n, int32_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

bool InClip(const ClipRect& clip, int px, int py) {
    return px >= clip.xMin && px <= clip.xMax && py >= clip.yMin && py <= clip.yMax;
}

// Pixel by pixel in the game's order, every sample and every write tested where it happens. The
// picture is read from memory at each sample, so a picture inside the page it draws on sees what
// was drawn before.
void ReferenceRotated(const ClipRect& clip, uint8_t* page, const uint8_t* image, int x, int y, int angle, int zoom,
                      uint8_t transparent) {
    if (zoom < 1) return;
    const int32_t W = ReadWord(image) / 8;
    const int32_t H = ReadWord(image + 2);
    const uint8_t* pixels = image + 4;
    const int32_t A = CosTable[(angle + 64) & 255] * 100 / zoom;
    const int32_t B = CosTable[angle & 255] * 100 / zoom;
    const int32_t W2 = W / 2, H2 = H / 2;
    int32_t u = 256 * W2 - W2 * B + H2 * A;
    int32_t v = 256 * H2 - H2 * B - W2 * A;
    for (int32_t r = 0; r < H; ++r) {
        int32_t cu = u, cv = v;
        for (int32_t c = 0; c < W; ++c) {
            const int32_t su = FloorDiv(cu, 256), sv = FloorDiv(cv, 256);
            if (InClip(clip, x + c, y + r) && su >= 0 && su < W && sv >= 0 && sv < H) {
                const uint8_t p = pixels[sv * W + su];
                if (p != transparent) page[(y + r) * 320 + x + c] = p;
            }
            cu += B;
            cv += A;
        }
        u -= A;
        v += B;
    }
}

void ReferenceDisplaced(const ClipRect& clip, uint8_t* page, const uint8_t* image, const int16_t* table,
                        int tableSize, int x, int y, int mode) {
    const int W = ReadWord(image) / 8;
    const int rows = ReadWord(image + 2) & 0xFF;
    const uint8_t* pixels = image + 4;
    auto T = [&](int i) { return i >= 0 && i < tableSize ? int{table[i]} : 0; };
    for (int r = 0; r < rows; ++r) {
        const int Y = y + r;
        if (Y < clip.yMin) continue;
        if (Y > clip.yMax) break;
        for (int c = 0; c < W; ++c) {
            const uint8_t p = pixels[r * W + c];
            if (p == 0) continue;
            const int X = x + c;
            int px, py;
            switch (mode) {
                case 1:
                    px = T(X) + Y + x;
                    py = Y + y;
                    break;
                case 2:
                    px = X + T(Y);
                    py = Y + 2 * T(px);
                    break;
                case 3:
                    px = X;
                    py = Y + T(X);
                    break;
                default:
                    px = X + T(Y);
                    py = Y;
                    break;
            }
            if (InClip(clip, px, py)) page[py * 320 + px] = p;
        }
    }
}

// The destination page and the page holding the picture, side by side in one buffer so that a
// picture may also lie inside the destination; one copy for each way of drawing.
struct Pages {
    static constexpr size_t Bytes = 2 * PageBytes;
    std::vector<uint8_t> fast = std::vector<uint8_t>(Bytes);
    std::vector<uint8_t> slow = std::vector<uint8_t>(Bytes);
    uint8_t* Page(std::vector<uint8_t>& pages) { return pages.data(); }
    uint8_t* Sheet(std::vector<uint8_t>& pages) { return pages.data() + PageBytes; }
};

void FillNoise(std::vector<uint8_t>& bytes, std::mt19937& rng) {
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
}

// A picture of the given size at `offset` of the sheet. `clear` in 256ths is the share of its
// pixels that take colour `clearColour`; the rest is noise, or smooth bands (like an arena
// picture) when `banded`.
void MakePicture(Pages& p, std::mt19937& rng, int offset, int width, int height, unsigned clear, uint8_t clearColour,
                 bool banded) {
    uint8_t* block = p.Sheet(p.fast) + offset;
    SetImageSize(block, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    const int rows = std::min(height, (PageBytes - offset - ImageHeaderBytes) / std::max(width, 1));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c) {
            uint8_t v = banded ? static_cast<uint8_t>(1 + (c / 7 + r / 5) % 40) : static_cast<uint8_t>(rng());
            if ((rng() & 255) < clear) v = clearColour;
            block[ImageHeaderBytes + r * width + c] = v;
        }
}

std::string Where(const std::vector<uint8_t>& fast, const std::vector<uint8_t>& slow) {
    for (size_t i = 0; i < fast.size(); ++i)
        if (fast[i] != slow[i]) {
            std::ostringstream out;
            const size_t inPage = i % PageBytes;
            out << (i < PageBytes ? "page" : "sheet") << " byte " << inPage << " (" << inPage % 320 << ","
                << inPage / 320 << ") is " << int(fast[i]) << ", the rules give " << int(slow[i]);
            return out.str();
        }
    return {};
}

ClipRect RandomClip(std::mt19937& rng) {
    switch (rng() % 6) {
        case 0:
            return {};
        case 1:
            return {0, 319, 15, 199};  // the arena under the status bar
        case 2: {
            // A single row or column.
            const int16_t a = static_cast<int16_t>(rng() % 320), b = static_cast<int16_t>(rng() % 200);
            return rng() % 2 ? ClipRect{a, a, 0, 199} : ClipRect{0, 319, b, b};
        }
        case 3: {
            // A single pixel, or nothing at all.
            const int16_t a = static_cast<int16_t>(rng() % 320), b = static_cast<int16_t>(rng() % 200);
            return rng() % 2 ? ClipRect{a, a, b, b} : ClipRect{a, static_cast<int16_t>(a - 1), 0, b};
        }
        default: {
            ClipRect clip;
            SetClip(clip, static_cast<int16_t>(rng() % 320), static_cast<int16_t>(rng() % 200),
                    static_cast<int16_t>(rng() % 320), static_cast<int16_t>(rng() % 200));
            return clip;
        }
    }
}

std::string DescribeClip(const ClipRect& clip) {
    std::ostringstream out;
    out << "clip (" << clip.xMin << "," << clip.yMin << ")-(" << clip.xMax << "," << clip.yMax << ")";
    return out.str();
}

// A size, an offset in the sheet and a position for a random picture: anything from one pixel to
// wider or taller than the screen, placed inside, across the edges or wholly off the page.
struct Placement {
    int width, height, offset, x, y;
};

Placement RandomPlacement(std::mt19937& rng, int maxHeight) {
    Placement p{};
    switch (rng() % 4) {
        case 0:  // small
            p.width = 1 + static_cast<int>(rng() % 24);
            p.height = 1 + static_cast<int>(rng() % 24);
            break;
        case 1:  // the captured arena
            p.width = 320;
            p.height = 185;
            break;
        case 2:  // wider than the screen
            p.width = 321 + static_cast<int>(rng() % 200);
            p.height = 1 + static_cast<int>(rng() % 100);
            break;
        default:
            p.width = 1 + static_cast<int>(rng() % 320);
            p.height = 1 + static_cast<int>(rng() % maxHeight);
            break;
    }
    // The whole block inside the sheet.
    while (ImageHeaderBytes + p.width * p.height > PageBytes) p.height /= 2;
    p.offset = static_cast<int>(rng() % (PageBytes - ImageHeaderBytes - p.width * p.height + 1));
    if (rng() % 4 == 0) p.offset = 0;
    p.x = static_cast<int>(rng() % (320 + 2 * p.width)) - p.width - static_cast<int>(rng() % 8);
    p.y = static_cast<int>(rng() % (200 + 2 * p.height)) - p.height - static_cast<int>(rng() % 8);
    if (rng() % 10 == 0) p.x = static_cast<int>(rng() % 2 ? 330 + rng() % 500 : -p.width - 1 - rng() % 500);
    if (rng() % 10 == 0) p.y = static_cast<int>(rng() % 2 ? 205 + rng() % 500 : -p.height - 1 - rng() % 500);
    if (rng() % 8 == 0) p.x = 0, p.y = 15;  // where the effects draw
    return p;
}

// Now and then the picture is put inside the destination page instead, often drawn over its own
// bytes, where what is drawn first is read back later.
bool MaybeIntoThePage(Pages& p, std::mt19937& rng, Placement& at) {
    if (rng() % 8 != 0) return false;
    std::memcpy(p.Page(p.fast) + at.offset, p.Sheet(p.fast) + at.offset,
                ImageHeaderBytes + static_cast<size_t>(at.width) * at.height);
    if (rng() % 2 == 0) {
        const int first = at.offset + ImageHeaderBytes;
        at.x = first % 320 + static_cast<int>(rng() % 7) - 3;
        at.y = first / 320 + static_cast<int>(rng() % 7) - 3;
    }
    return true;
}

// The zooms of the spin effect, the plain copy, and the extremes either side.
int RandomZoom(std::mt19937& rng) {
    static const int edges[] = {-32768, -100, -1, 0, 1, 2, 3, 7, 33, 79, 99, 100, 101, 211, 255, 256, 257,
                                1000, 12800, 25599, 25600, 25601, 32767};
    if (rng() % 3 == 0) return edges[rng() % std::size(edges)];
    return 80 + static_cast<int>(rng() % 131);
}

class RotatedFastPathTest : public ::testing::Test {
protected:
    // Draws through both and stops the test at the first byte that differs.
    void Compare(const ClipRect& clip, int offset, bool inPage, int x, int y, int angle, int zoom,
                 uint8_t transparent, const std::string& what) {
        Compare(clip, (inPage ? p.Page(p.fast) : p.Sheet(p.fast)) + offset,
                (inPage ? p.Page(p.slow) : p.Sheet(p.slow)) + offset, x, y, angle, zoom, transparent,
                inPage ? what + ", picture in the page" : what);
    }
    void Compare(const ClipRect& clip, const uint8_t* fastImage, const uint8_t* slowImage, int x, int y, int angle,
                 int zoom, uint8_t transparent, const std::string& what) {
        PutImageRotated(clip, p.Page(p.fast), fastImage, static_cast<int16_t>(x), static_cast<int16_t>(y),
                        static_cast<int16_t>(angle), static_cast<int16_t>(zoom), transparent);
        ReferenceRotated(clip, p.Page(p.slow), slowImage, x, y, angle, zoom, transparent);
        if (p.fast == p.slow) return;
        FAIL() << what << " " << DescribeClip(clip) << " at (" << x << "," << y << ") angle " << angle << " zoom "
               << zoom << " transparent " << int(transparent) << ": "
               << Where(p.fast, p.slow);
    }
    Pages p;
};

// The spin effect's own call: the captured arena drawn back at (0, 15) under the status bar,
// every angle at the zooms it breathes through and a few beyond.
TEST_F(RotatedFastPathTest, TheSpinningArenaMatchesTheRulesAtEveryAngle) {
    std::mt19937 rng(2024);
    FillNoise(p.fast, rng);
    // An arena picture: mostly black, bands of colour, the noise of the page for stars.
    uint8_t* work = p.Page(p.fast);
    for (int i = 0; i < PictureBytes; ++i)
        if (rng() % 4 != 0) work[i] = static_cast<uint8_t>(rng() % 3 == 0 ? 1 + i / 320 % 60 : 0);
    CaptureImage(work, p.Sheet(p.fast), 0, 15, 319, 199);
    p.slow = p.fast;
    const ClipRect arena{0, 319, 15, 199};
    const int zooms[] = {80, 81, 90, 99, 100, 101, 103, 150, 208, 210, 211, 1, 50, 400};
    for (int angle = 0; angle < 256; ++angle) {
        const int zoom = zooms[angle % std::size(zooms)];
        Compare(arena, 0, false, 0, 15, angle, zoom, 0, "arena");
        if (HasFatalFailure()) return;
        Compare(ClipRect{}, 0, false, 0, 15, angle + 256 * (angle % 3 - 1), 80 + angle % 131, 0, "arena, whole clip");
        if (HasFatalFailure()) return;
    }
}

// Random pictures, sizes, places, clips, angles, zooms and transparent colours, some of them with
// the picture inside the page being drawn on.
TEST_F(RotatedFastPathTest, RandomPicturesMatchTheRules) {
    std::mt19937 rng(777);
    for (int round = 0; round < 40; ++round) {
        FillNoise(p.fast, rng);
        for (int draw = 0; draw < 40; ++draw) {
            Placement at = RandomPlacement(rng, 300);
            const uint8_t transparent = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
            const unsigned clear = std::vector<unsigned>{0, 30, 128, 230, 256}[rng() % 5];
            MakePicture(p, rng, at.offset, at.width, at.height, clear, transparent, rng() % 2 == 0);
            const bool inPage = MaybeIntoThePage(p, rng, at);
            p.slow = p.fast;
            const int angle = rng() % 5 == 0 ? static_cast<int>(rng() % 65536) - 32768 : static_cast<int>(rng() % 256);
            std::ostringstream what;
            what << at.width << "x" << at.height << " picture at sheet offset " << at.offset;
            Compare(RandomClip(rng), at.offset, inPage, at.x, at.y, angle, RandomZoom(rng), transparent, what.str());
            if (HasFatalFailure()) return;
        }
    }
}

// A picture bigger than any page (its offsets no longer fit 16 bits), from a buffer of its own.
std::vector<uint8_t> BigPicture(std::mt19937& rng, int width, int height) {
    std::vector<uint8_t> block(ImageHeaderBytes + static_cast<size_t>(width) * height);
    SetImageSize(block.data(), static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    for (size_t i = ImageHeaderBytes; i < block.size(); ++i) block[i] = rng() % 4 == 0 ? 0 : static_cast<uint8_t>(rng());
    return block;
}

TEST_F(RotatedFastPathTest, PicturesLargerThanAPageMatchTheRules) {
    std::mt19937 rng(99);
    FillNoise(p.fast, rng);
    p.slow = p.fast;
    const int sizes[][2] = {{320, 256}, {400, 200}, {257, 300}, {1000, 70}, {70, 1000}, {8191, 9}};
    for (const auto& size : sizes) {
        const std::vector<uint8_t> block = BigPicture(rng, size[0], size[1]);
        for (int draw = 0; draw < 12; ++draw) {
            const int x = static_cast<int>(rng() % 400) - size[0] / 2, y = static_cast<int>(rng() % 300) - size[1] / 2;
            std::ostringstream what;
            what << size[0] << "x" << size[1] << " picture";
            Compare(RandomClip(rng), block.data(), block.data(), x, y, static_cast<int>(rng() % 256),
                    RandomZoom(rng), 0, what.str());
            if (HasFatalFailure()) return;
        }
    }
}

// The start-up wave: entry i = floor(35 sin(i / 51) cos(i / 51)), turned by `turns` entries.
std::vector<int16_t> GameWave(int turns) {
    std::vector<int16_t> wave(321);
    for (int i = 0; i < 321; ++i)
        wave[i] = static_cast<int16_t>(std::floor(35.0 * std::sin(i / 51.0) * std::cos(i / 51.0)));
    for (int t = 0; t < turns; ++t) {
        const int16_t first = wave[0];
        wave[320] = first;
        for (int k = 1; k < 321; ++k) wave[k - 1] = wave[k];
    }
    return wave;
}

std::vector<int16_t> RandomTable(std::mt19937& rng) {
    switch (rng() % 6) {
        case 0:
            return GameWave(static_cast<int>(rng() % 400));
        case 1:
            return std::vector<int16_t>(321, 0);
        case 2: {  // one value everywhere
            return std::vector<int16_t>(321, static_cast<int16_t>(static_cast<int>(rng() % 81) - 40));
        }
        default: {
            // Small, medium or any 16-bit values, in a table shorter or longer than the game's.
            const int sizes[] = {321, 321, 1, 17, 200, 319, 320, 400};
            const int limits[] = {20, 300, 32768};
            const int limit = limits[rng() % 3];
            std::vector<int16_t> table(sizes[rng() % std::size(sizes)]);
            for (auto& t : table)
                t = static_cast<int16_t>(limit == 32768 ? static_cast<int>(rng() % 65536) - 32768
                                                        : static_cast<int>(rng() % (2 * limit + 1)) - limit);
            return table;
        }
    }
}

class DisplacedFastPathTest : public ::testing::Test {
protected:
    void Compare(const ClipRect& clip, int offset, bool inPage, const std::vector<int16_t>& table, int x, int y,
                 int mode, const std::string& what) {
        Compare(clip, (inPage ? p.Page(p.fast) : p.Sheet(p.fast)) + offset,
                (inPage ? p.Page(p.slow) : p.Sheet(p.slow)) + offset, table, x, y, mode,
                inPage ? what + ", picture in the page" : what);
    }
    void Compare(const ClipRect& clip, const uint8_t* fastImage, const uint8_t* slowImage,
                 const std::vector<int16_t>& table, int x, int y, int mode, const std::string& what) {
        PutImageDisplaced(clip, p.Page(p.fast), fastImage, table.data(), static_cast<int>(table.size()),
                          static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(mode));
        ReferenceDisplaced(clip, p.Page(p.slow), slowImage, table.data(), static_cast<int>(table.size()), x, y,
                           mode);
        if (p.fast == p.slow) return;
        std::ostringstream values;
        for (size_t i = 0; i < std::min<size_t>(table.size(), 12); ++i) values << ' ' << table[i];
        FAIL() << what << " " << DescribeClip(clip) << " at (" << x << "," << y << ") mode " << mode << " table of "
               << table.size() << ":" << values.str() << " ...: "
               << Where(p.fast, p.slow);
    }
    Pages p;
};

// The wave and snow effects' own calls: the captured arena at (0, 15) through the game's wave at
// every turn of it, in every mode the effects use.
TEST_F(DisplacedFastPathTest, TheWavingArenaMatchesTheRulesAtEveryTurnOfTheWave) {
    std::mt19937 rng(31);
    FillNoise(p.fast, rng);
    uint8_t* work = p.Page(p.fast);
    for (int i = 0; i < PictureBytes; ++i)
        if (rng() % 4 != 0) work[i] = static_cast<uint8_t>(rng() % 3 == 0 ? 1 + i % 320 / 8 : 0);
    CaptureImage(work, p.Sheet(p.fast), 0, 15, 319, 199);
    p.slow = p.fast;
    const ClipRect arena{0, 319, 15, 199};
    for (int turns = 0; turns < 330; turns += 3) {
        const std::vector<int16_t> wave = GameWave(turns);
        for (int mode : {0, 3, 2}) {
            Compare(turns % 2 ? arena : ClipRect{}, 0, false, wave, 0, 15, mode, "arena");
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(DisplacedFastPathTest, RandomPicturesAndTablesMatchTheRulesInEveryMode) {
    std::mt19937 rng(4242);
    const int modes[] = {0, 1, 2, 3, 4, 7, -1, -32768, 32767};
    for (int round = 0; round < 40; ++round) {
        FillNoise(p.fast, rng);
        for (int draw = 0; draw < 40; ++draw) {
            // Heights past 255 count only their low byte.
            Placement at = RandomPlacement(rng, 600);
            const unsigned clear = std::vector<unsigned>{0, 30, 128, 230, 256}[rng() % 5];
            MakePicture(p, rng, at.offset, at.width, at.height, clear, 0, rng() % 2 == 0);
            const bool inPage = MaybeIntoThePage(p, rng, at);
            p.slow = p.fast;
            const int mode = draw < 36 ? draw % 4 : modes[rng() % std::size(modes)];
            std::ostringstream what;
            what << at.width << "x" << at.height << " picture at sheet offset " << at.offset;
            Compare(RandomClip(rng), at.offset, inPage, RandomTable(rng), at.x, at.y, mode, what.str());
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(DisplacedFastPathTest, PicturesLargerThanAPageMatchTheRules) {
    std::mt19937 rng(98);
    FillNoise(p.fast, rng);
    p.slow = p.fast;
    const int sizes[][2] = {{320, 255}, {400, 200}, {1000, 70}, {8191, 9}};
    for (const auto& size : sizes) {
        const std::vector<uint8_t> block = BigPicture(rng, size[0], size[1]);
        for (int draw = 0; draw < 12; ++draw) {
            const int x = static_cast<int>(rng() % 400) - size[0] / 2, y = static_cast<int>(rng() % 300) - size[1] / 2;
            std::ostringstream what;
            what << size[0] << "x" << size[1] << " picture";
            Compare(RandomClip(rng), block.data(), block.data(), RandomTable(rng), x, y, draw % 4, what.str());
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace zulan
