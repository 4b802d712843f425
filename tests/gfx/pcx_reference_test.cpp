// Outside references for the picture files: PCX files written by Python's imaging library and by
// ImageMagick decode through LoadPcx to the pixels and palette they were made from; a PCX with
// runs across scan lines decodes the same through ImageMagick as through LoadPcx; a screenshot
// written by SaveBmp reads back through both tools with the same pixels and colours.
// The tools are Debian's (scripts/deps.sh test installs them), found by name on PATH; a test
// whose tool is not there is skipped with a line that says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gfx/bmp.h"
#include "gfx/gfx_files.h"
#include "gfx/page.h"
#include "gfx/pcx.h"
#include "support/test_machine.h"
#include "support/tools.h"

namespace zulan {
namespace {

bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quote(const std::string& path);

// Looked for once, the first time a test asks.
const std::string& Python() {
    static const std::string python = test::FindTool("python3", "-c 'import PIL.Image'");
    return python;
}
const std::string& Convert() {
    static const std::string convert = test::FindTool("convert", "-version | grep -q ImageMagick");
    return convert;
}
bool HavePil() { return !Python().empty(); }
bool HaveImageMagick() { return !Convert().empty(); }

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Pixels with long runs (past 63), bytes with both top bits set and noise, all of them.
std::vector<uint8_t> TestPixels(int width, int height, int colours) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        int y = static_cast<int>(i) / width;
        int band = (static_cast<int>(i) / 97) % 3;
        uint32_t v = band == 0 ? 0xC7u + y % 4 : (band == 1 ? static_cast<uint32_t>(i % 7) : noise >> 16);
        pixels[i] = static_cast<uint8_t>(v % static_cast<uint32_t>(colours));
    }
    return pixels;
}

// 256 distinct colours.
std::array<uint8_t, 768> TestPalette() {
    std::array<uint8_t, 768> p{};
    for (int e = 0; e < 256; ++e) {
        p[e * 3] = static_cast<uint8_t>(e);
        p[e * 3 + 1] = static_cast<uint8_t>((e * 97 + 13) & 0xFF);
        p[e * 3 + 2] = static_cast<uint8_t>((255 - e) ^ 0x5A);
    }
    return p;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::string Bytes(const std::array<uint8_t, 768>& v) { return std::string(v.begin(), v.end()); }

struct Size {
    int width, height;
};

class ReferenceTest : public ::testing::TestWithParam<Size> {
protected:
    // Loads `path` as a block and in page mode (when it fits) and checks both against the pixels;
    // the palette comes back as the file holds it (flag 2) and as 6-bit components (flag 4).
    void ExpectDecodes(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height,
                       const std::array<uint8_t, 768>& palette) {
        const int rows = std::min(height, 199);
        TestMachine machine;
        auto page = std::make_unique<ScreenPage>();
        Palette got{};
        ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, path, page->data(), 100, got, LoadFlags::Block | LoadFlags::SetPalette), 0);
        EXPECT_EQ(ImageWidth(page->data() + 100), width);
        EXPECT_EQ(ImageHeight(page->data() + 100), rows);
        EXPECT_EQ(Bytes(std::vector<uint8_t>(page->begin() + 104, page->begin() + 104 + width * rows)),
                  Bytes(std::vector<uint8_t>(pixels.begin(), pixels.begin() + width * rows)));
        EXPECT_EQ(std::string(got.begin(), got.end()), Bytes(palette));
        for (int i = 0; i < 768; ++i) ASSERT_EQ(machine.Dac()[i], palette[i] / 4) << i;
        if (width > 320) return;
        page->fill(0);
        ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, path, page->data(), 0, got, LoadFlags::ReturnPalette), 0);
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(Bytes(std::vector<uint8_t>(page->begin() + y * 320, page->begin() + y * 320 + width)),
                      Bytes(std::vector<uint8_t>(pixels.begin() + y * width, pixels.begin() + (y + 1) * width)))
                << "row " << y;
        for (int i = 0; i < 768; ++i) ASSERT_EQ(got[i], palette[i] / 4) << i;
    }

    test::ScratchDir dir;
};

TEST_P(ReferenceTest, PilWrittenPcxDecodesToItsPixelsAndPalette) {
    if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    const auto [width, height] = GetParam();
    auto pixels = TestPixels(width, height, 256);
    auto palette = TestPalette();
    std::string raw = dir.Write("pixels.raw", Bytes(pixels));
    std::string pal = dir.Write("palette.raw", Bytes(palette));
    std::string pcx = dir.File("pil.pcx");
    std::string script = dir.Write("write.py",
                                   "import sys\n"
                                   "from PIL import Image\n"
                                   "w, h = int(sys.argv[1]), int(sys.argv[2])\n"
                                   "im = Image.frombytes('P', (w, h), open(sys.argv[3], 'rb').read())\n"
                                   "im.putpalette(list(open(sys.argv[4], 'rb').read()))\n"
                                   "im.save(sys.argv[5], format='PCX')\n");
    ASSERT_TRUE(Succeeds(Quote(Python()) + " " + Quote(script) + " " + std::to_string(width) + " " +
                         std::to_string(height) + " " + Quote(raw) + " " + Quote(pal) + " " + Quote(pcx)));
    ExpectDecodes(pcx, pixels, width, height, palette);
}

TEST_P(ReferenceTest, ImageMagickWrittenPcxDecodesToTheSameColours) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const auto [width, height] = GetParam();
    // ImageMagick chooses its own palette order, so the colours are compared, not the indices.
    auto pixels = TestPixels(width, height, 200);
    pixels[0] = 0;
    if (pixels.size() > 2) {
        pixels[1] = 100;
        pixels[2] = 199;  // at least three colours, so the picture stays 8 bits a pixel
    }
    auto palette = TestPalette();
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (uint8_t p : pixels) ppm.append(reinterpret_cast<const char*>(&palette[p * 3]), 3);
    std::string in = dir.Write("picture.ppm", ppm);
    std::string pcx = dir.File("magick.pcx");
    ASSERT_TRUE(Succeeds(Quote(Convert()) + " " + Quote(in) + " -type Palette " + Quote(pcx)));
    std::string header = test::ReadBytes(pcx).substr(0, 68);
    ASSERT_EQ(header[3], 8) << "ImageMagick wrote another depth";
    ASSERT_EQ(header[65], 1) << "ImageMagick wrote more than one plane";

    TestMachine machine;
    auto page = std::make_unique<ScreenPage>();
    Palette got{};
    ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, pcx, page->data(), 0, got, LoadFlags::Block | LoadFlags::SetPalette), 0);
    const int rows = std::min(height, 199);
    ASSERT_EQ(ImageWidth(page->data()), width);
    ASSERT_EQ(ImageHeight(page->data()), rows);
    for (int i = 0; i < width * rows; ++i) {
        uint8_t index = (*page)[4 + i];
        for (int k = 0; k < 3; ++k) ASSERT_EQ(got[index * 3 + k], palette[pixels[i] * 3 + k]) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReferenceTest,
                         ::testing::Values(Size{5, 5}, Size{17, 9}, Size{1, 3}, Size{64, 199}, Size{203, 50},
                                           Size{320, 200}, Size{401, 20}, Size{3, 250}),
                         [](const auto& test) {
                             return std::to_string(test.param.width) + "x" + std::to_string(test.param.height);
                         });

// ImageMagick reads a scan line's worth of bytes from one stream, as the game's loader does, so
// a file whose runs carry on from one scan line into the next must look the same through both.
TEST(PcxReference, RunsAcrossScanLinesDecodeAsImageMagickReadsThem) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    test::ScratchDir dir;
    const int width = 17, height = 9, bytesPerLine = 18;
    std::vector<uint8_t> stream;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < bytesPerLine; ++x) stream.push_back(static_cast<uint8_t>(x < 9 ? y * 20 + 3 : y * 20 + 13));
    // Rows end and start in the same colour, padding byte included: every run from column 9 on
    // crosses into the next scan line.
    for (int y = 0; y + 1 < height; ++y)
        for (int x = 0; x < 9; ++x) stream[(y + 1) * bytesPerLine + x] = stream[y * bytesPerLine + 17];
    std::string encoded = gfxtest::EncodeRuns(stream);
    ASSERT_LE(encoded.size(), static_cast<size_t>(2 * (height + 1)));  // long runs really were made
    auto palette = TestPalette();
    std::string path = dir.Write("across.pcx", gfxtest::PcxHeader({.width = width, .height = height,
                                                                   .bytesPerLine = bytesPerLine}) +
                                                   encoded + gfxtest::PcxPalette(palette));
    std::string rgb = dir.File("across.rgb");
    ASSERT_TRUE(Succeeds(Quote(Convert()) + " " + Quote(path) + " -depth 8 " + Quote("rgb:" + rgb)));
    std::string magick = test::ReadBytes(rgb);
    ASSERT_EQ(magick.size(), static_cast<size_t>(width * height * 3));

    TestMachine machine;
    auto page = std::make_unique<ScreenPage>();
    Palette got{};
    ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, path, page->data(), 0, got, LoadFlags::Block | LoadFlags::SetPalette), 0);
    for (int i = 0; i < width * height; ++i) {
        uint8_t index = (*page)[4 + i];
        EXPECT_EQ(index, stream[(i / width) * bytesPerLine + i % width]) << i;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(static_cast<uint8_t>(magick[i * 3 + k]), got[index * 3 + k]) << i;
    }
}

// A screenshot of a picture using every colour, with a palette of 6-bit components.
void FillDisplay(TestMachine& machine) {
    uint8_t* display = machine.DisplayPage();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) display[y * 320 + x] = static_cast<uint8_t>((x / 3 + y * 7) & 0xFF);
    for (int e = 0; e < 256; ++e)
        machine.SetPaletteEntry(static_cast<uint8_t>(e), static_cast<uint8_t>(e & 63),
                                static_cast<uint8_t>((e * 5 + 1) & 63), static_cast<uint8_t>((e >> 2) ^ 21));
}

TEST(BmpReference, PilReadsTheScreenshotsPixelsAndPalette) {
    if (!HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    test::ScratchDir dir;
    TestMachine machine;
    FillDisplay(machine);
    uint16_t offset = 0;
    std::string bmp = dir.File("Zulancap.bmp");
    ASSERT_TRUE(SaveBmp(machine, bmp, nullptr, offset));
    std::string out = dir.File("pil.raw");
    std::string script = dir.Write("read.py",
                                   "import sys\n"
                                   "from PIL import Image\n"
                                   "im = Image.open(sys.argv[1])\n"
                                   "assert im.mode == 'P' and im.size == (320, 200), (im.mode, im.size)\n"
                                   "pal = bytes(im.getpalette()[:768])\n"
                                   "open(sys.argv[2], 'wb').write(im.tobytes() + pal)\n");
    ASSERT_TRUE(Succeeds(Quote(Python()) + " " + Quote(script) + " " + Quote(bmp) + " " + Quote(out)));
    std::string got = test::ReadBytes(out);
    ASSERT_EQ(got.size(), 64000u + 768u);
    EXPECT_EQ(got.substr(0, 64000), std::string(machine.DisplayPage(), machine.DisplayPage() + 64000));
    for (int i = 0; i < 768; ++i) ASSERT_EQ(static_cast<uint8_t>(got[64000 + i]), machine.Dac()[i] * 4) << i;
}

TEST(BmpReference, ImageMagickReadsTheScreenshotsColours) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    test::ScratchDir dir;
    TestMachine machine;
    FillDisplay(machine);
    uint16_t offset = 0;
    std::string bmp = dir.File("Zulancap.bmp");
    ASSERT_TRUE(SaveBmp(machine, bmp, nullptr, offset));
    std::string rgb = dir.File("shot.rgb");
    ASSERT_TRUE(Succeeds(Quote(Convert()) + " " + Quote(bmp) + " -depth 8 " + Quote("rgb:" + rgb)));
    std::string got = test::ReadBytes(rgb);
    ASSERT_EQ(got.size(), 64000u * 3);
    const uint8_t* display = machine.DisplayPage();
    for (int i = 0; i < 64000; ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(static_cast<uint8_t>(got[i * 3 + k]), machine.Dac()[display[i] * 3 + k] * 4) << i;
}

}  // namespace
}  // namespace zulan
