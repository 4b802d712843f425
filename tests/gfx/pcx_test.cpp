#include "gfx/pcx.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx_files.h"
#include "files/archive.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

using gfxtest::EncodeRuns;
using gfxtest::PcxHeader;
using gfxtest::PcxPalette;
using gfxtest::PcxPlan;
using gfxtest::RampPalette;

constexpr uint8_t Untouched = 0xEE;

class LoadPcxTest : public ::testing::Test {
protected:
    LoadPcxTest() : page(std::make_unique<ScreenPage>()) { page->fill(Untouched); }

    std::string Write(const std::string& bytes) { return dir.Write("picture.pcx", bytes); }
    int16_t Load(const std::string& bytes, uint16_t flags, uint16_t offset = 0) {
        return LoadPcx(CurrentDirectory(), machine, Write(bytes), page->data(), offset, palette, flags);
    }
    uint8_t At(int offset) const { return (*page)[offset]; }

    test::ScratchDir dir;
    TestMachine machine;
    std::unique_ptr<ScreenPage> page;
    Palette palette{};
};

// The picture's pixels row by row, each scan line padded to `bytesPerLine` with `pad`.
std::vector<uint8_t> ScanLines(int width, int height, int bytesPerLine, uint8_t pad, uint8_t (*pixel)(int, int)) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) bytes.push_back(pixel(x, y));
        for (int x = width; x < bytesPerLine; ++x) bytes.push_back(pad);
    }
    return bytes;
}

uint8_t Diagonal(int x, int y) { return static_cast<uint8_t>(x * 10 + y); }

TEST_F(LoadPcxTest, FiveByFiveBlockDropsTheSixthByteOfEachScanLine) {
    std::string file = PcxHeader({.width = 5, .height = 5, .bytesPerLine = 6}) +
                       EncodeRuns(ScanLines(5, 5, 6, 99, Diagonal)) + PcxPalette(RampPalette());
    ASSERT_EQ(Load(file, LoadFlags::Block, 1000), 0);
    EXPECT_EQ(ReadWord(page->data() + 1000), 40);
    EXPECT_EQ(ReadWord(page->data() + 1002), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(1004 + y * 5 + x), Diagonal(x, y)) << x << "," << y;
    EXPECT_EQ(At(1004 + 25), Untouched);
    EXPECT_EQ(At(999), Untouched);
    EXPECT_TRUE(machine.paletteWrites.empty());
    EXPECT_TRUE(machine.PrintedLines().empty());
}

TEST_F(LoadPcxTest, FullScreenPictureFillsRowsUpTo198Only) {
    auto pixel = [](int x, int y) { return static_cast<uint8_t>((x + y) % 7 + 1); };
    std::string file = PcxHeader({.width = 320, .height = 200}) +
                       EncodeRuns(ScanLines(320, 200, 320, 0, pixel)) + PcxPalette(RampPalette());
    ASSERT_EQ(Load(file, 0, 5000), 0);  // the offset plays no part in page mode
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(At(y * 320 + x), pixel(x, y)) << x << "," << y;
    for (int i = 199 * 320; i < PageBytes; ++i) ASSERT_EQ(At(i), Untouched) << i;
}

TEST_F(LoadPcxTest, TallBlockKeeps199Rows) {
    std::string file = PcxHeader({.width = 2, .height = 250}) +
                       EncodeRuns(std::vector<uint8_t>(500, 3)) + PcxPalette(RampPalette());
    ASSERT_EQ(Load(file, LoadFlags::Block), 0);
    EXPECT_EQ(ReadWord(page->data() + 2), 199);
    EXPECT_EQ(At(4 + 2 * 199 - 1), 3);
    EXPECT_EQ(At(4 + 2 * 199), Untouched);
}

struct RunCase {
    const char* label;
    int width, height, bytesPerLine;
    std::vector<uint8_t> encoded;
    std::vector<uint8_t> pixels;  // the block's pixels, row by row
};

class PcxRuns : public LoadPcxTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(PcxRuns, DecodeToTheBlock) {
    const RunCase& c = GetParam();
    std::string file = PcxHeader({.width = c.width, .height = c.height, .bytesPerLine = c.bytesPerLine});
    file.append(c.encoded.begin(), c.encoded.end());
    file += PcxPalette(RampPalette());
    ASSERT_EQ(Load(file, LoadFlags::Block), 0);
    std::vector<uint8_t> got(page->begin() + 4, page->begin() + 4 + c.pixels.size());
    EXPECT_EQ(got, c.pixels);
    EXPECT_EQ(At(4 + static_cast<int>(c.pixels.size())), Untouched);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, PcxRuns,
    ::testing::Values(
        RunCase{"runOfThree", 3, 1, 4, {0xC3, 7, 0x01}, {7, 7, 7}},
        RunCase{"dataByteC0AsRun", 2, 1, 2, {0xC1, 0xC0, 0x05}, {0xC0, 5}},
        RunCase{"plainBytes", 3, 1, 4, {1, 2, 0x3F, 0x40}, {1, 2, 0x3F}},
        RunCase{"runOfZeroTakesItsDataByte", 2, 1, 2, {0xC0, 9, 4, 5}, {4, 5}},
        // Width 3 in scan lines of 4: a run of 6 covers a line, its padding byte and two pixels of
        // the next line.
        RunCase{"runAcrossScanLines", 3, 2, 4, {0xC6, 8, 0xC2, 2}, {8, 8, 8, 8, 8, 2}},
        RunCase{"runPastTheLastRowStops", 1, 2, 2, {0xC8, 6}, {6, 6}},
        RunCase{"oddWidthEvenScanLine", 5, 2, 6, {0xC5, 1, 0xC1, 0xFF, 2, 3, 4, 5, 6, 0}, {1, 1, 1, 1, 1, 2, 3, 4, 5, 6}}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(PcxRunsPlanes, ScanLineIsPlanesTimesBytesPerLine) {
    // A header of 2 planes of 2 bytes makes scan lines of 4: the fourth byte is dropped.
    test::ScratchDir dir;
    TestMachine machine;
    auto page = std::make_unique<ScreenPage>();
    Palette palette{};
    std::string file = PcxHeader({.width = 3, .height = 2, .bytesPerLine = 2, .planes = 2});
    for (int b : {1, 2, 3, 9, 4, 5, 6, 9}) file.push_back(static_cast<char>(b));
    file += PcxPalette(RampPalette());
    ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, dir.Write("p.pcx", file), page->data(), 0, palette, LoadFlags::Block), 0);
    EXPECT_EQ(std::vector<uint8_t>(page->begin() + 4, page->begin() + 10), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(LoadPcxTest, WrongManufacturerOrVersionSaysSoAndTouchesNothing) {
    std::string notPcx = PcxHeader({.width = 2, .height = 2, .manufacturer = 11}) + std::string(4, '\1');
    EXPECT_EQ(Load(notPcx, LoadFlags::Block | LoadFlags::SetPalette), -2);
    std::string oldVersion = PcxHeader({.width = 2, .height = 2, .version = 3}) + std::string(4, '\1');
    EXPECT_EQ(Load(oldVersion, LoadFlags::Block | LoadFlags::SetPalette), -3);
    EXPECT_EQ(machine.PrintedLines(), (std::vector<std::string>{"Not a PCX.", "This version of PCX is not supported"}));
    EXPECT_EQ(machine.TextRow(0), "Not a PCX.");
    for (uint8_t b : *page) ASSERT_EQ(b, Untouched);
    EXPECT_TRUE(machine.paletteWrites.empty());
}

TEST_F(LoadPcxTest, ReturnedPaletteHoldsSixBitComponentsAndLeavesTheDisplayAlone) {
    auto rgb = RampPalette();
    rgb[3 * 17] = 255;
    rgb[3 * 17 + 1] = 128;
    rgb[3 * 17 + 2] = 3;
    std::string file = PcxHeader({.width = 2, .height = 1}) + EncodeRuns({1, 2}) + PcxPalette(rgb);
    ASSERT_EQ(Load(file, LoadFlags::ReturnPalette), 0);
    EXPECT_EQ(palette[3 * 17], 63);
    EXPECT_EQ(palette[3 * 17 + 1], 32);
    EXPECT_EQ(palette[3 * 17 + 2], 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(palette[i], rgb[i] / 4) << i;
    EXPECT_TRUE(machine.paletteWrites.empty());
}

TEST_F(LoadPcxTest, InstalledPaletteGoesToTheDisplayAndTheArgumentKeepsTheFileBytes) {
    auto rgb = RampPalette();
    std::string file = PcxHeader({.width = 2, .height = 1}) + EncodeRuns({1, 2}) + PcxPalette(rgb);
    ASSERT_EQ(Load(file, LoadFlags::Block | LoadFlags::SetPalette), 0);
    ASSERT_EQ(machine.paletteWrites.size(), 256u);
    for (int e = 0; e < 256; ++e) {
        EXPECT_EQ(machine.paletteWrites[e].index, e);
        EXPECT_EQ(machine.Dac()[e * 3 + 1], rgb[e * 3 + 1] / 4);
    }
    for (int i = 0; i < 768; ++i) ASSERT_EQ(palette[i], rgb[i]) << i;
}

TEST_F(LoadPcxTest, BothPaletteFlagsInstallAndHandBack) {
    auto rgb = RampPalette();
    std::string file = PcxHeader({.width = 2, .height = 1}) + EncodeRuns({1, 2}) + PcxPalette(rgb);
    ASSERT_EQ(Load(file, LoadFlags::SetPalette | LoadFlags::ReturnPalette), 0);
    EXPECT_EQ(machine.paletteWrites.size(), 256u);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(palette[i], rgb[i] / 4) << i;
    EXPECT_EQ(std::vector<uint8_t>(palette.begin(), palette.end()),
              std::vector<uint8_t>(machine.Dac().begin(), machine.Dac().end()));
}

TEST_F(LoadPcxTest, MemberOfTheArchive) {
    gfxtest::ArchivePlan plan;
    std::string file = PcxHeader({.width = 2, .height = 2}) + EncodeRuns({1, 2, 3, 4}) + PcxPalette(RampPalette());
    plan.members = {{"HELP0.PCX", file}, {"OTHER", "after the picture"}};
    std::string archive = dir.Write("zulan.dat", BuildArchive(plan));
    ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, "help0.pcx|" + archive, page->data(), 0, palette, 3), 0);
    EXPECT_EQ(std::vector<uint8_t>(page->begin() + 4, page->begin() + 8), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(machine.paletteWrites.size(), 256u);

    EXPECT_EQ(LoadPcx(CurrentDirectory(), machine, "zuln.pcx|" + archive, page->data(), 0, palette, 3), ResourceNoMember);
    EXPECT_EQ(LoadPcx(CurrentDirectory(), machine, dir.File("missing.pcx"), page->data(), 0, palette, 3), ResourceMissing);
    EXPECT_TRUE(machine.PrintedLines().empty());
}

// Pictures that would reach past the end of the page: refused, and no byte is written.
struct BadPcxCase {
    const char* label;
    std::string file;
    uint16_t flags;
    uint16_t offset;
};

class BadPcx : public LoadPcxTest, public ::testing::WithParamInterface<BadPcxCase> {};

TEST_P(BadPcx, IsRefusedWithoutWritingAByte) {
    const BadPcxCase& c = GetParam();
    EXPECT_EQ(Load(c.file, c.flags | LoadFlags::SetPalette | LoadFlags::ReturnPalette, c.offset), PcxDoesNotFit);
    EXPECT_TRUE(machine.PrintedLines().empty());
    for (uint8_t b : *page) ASSERT_EQ(b, Untouched);
    EXPECT_TRUE(machine.paletteWrites.empty());
    for (uint8_t b : palette) ASSERT_EQ(b, 0);
}

std::vector<BadPcxCase> BadPcxFiles() {
    std::string palette = PcxPalette(RampPalette());
    std::string bigBlock =
        PcxHeader({.width = 320, .height = 199}) + EncodeRuns(std::vector<uint8_t>(320 * 199, 1)) + palette;
    // Rows of 700 pixels, 320 apart: the last row would end 54 bytes past the page.
    std::string widePage = PcxHeader({.width = 700, .height = 199}) + EncodeRuns(std::vector<uint8_t>(700, 1)) + palette;
    // x max below x min: a width of -1, which a block's header would give as 8,191 pixels; ten
    // rows of those are more than the page.
    std::string backwards = PcxHeader({.width = 4, .height = 10});
    backwards[8] = 0;
    backwards[4] = 2;
    backwards += palette;
    std::string negativeHeight = PcxHeader({.width = 4, .height = 4});
    negativeHeight[10] = 0;  // y max 0 below y min 2: 65,535 rows in a block's header
    negativeHeight[6] = 2;
    negativeHeight += palette;
    return {
        {"pageRowsPastThePage", widePage, 0, 0},
        {"blockRunsPastThePage", bigBlock, LoadFlags::Block, 10000},
        {"blockRunsPastThePageByOne", PcxHeader({.width = 2, .height = 1}) + EncodeRuns({1, 2}) + palette,
         LoadFlags::Block, PageBytes - 5},
        {"blockHeaderPastThePage", PcxHeader({.width = 2, .height = 1}), LoadFlags::Block, PageBytes - 3},
        {"blockOfWidthBelowOne", backwards, LoadFlags::Block, 0},
        {"blockOfHeightBelowOne", negativeHeight, LoadFlags::Block, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, BadPcx, ::testing::ValuesIn(BadPcxFiles()),
                         [](const auto& test) { return std::string(test.param.label); });

// Files the old loader turned away although nothing in them reaches outside the page: they load
// with result 0 and what they hold is decoded, as far as it goes.
TEST_F(LoadPcxTest, DataCutShortKeepsTheRowsDecoded) {
    // Three rows announced, one and a half there; a run byte without its data byte at the end.
    std::string file = PcxHeader({.width = 4, .height = 3}) + EncodeRuns({1, 2, 3, 4, 5, 6}) + "\xC5";
    EXPECT_EQ(Load(file, LoadFlags::Block), 0);
    EXPECT_EQ(ReadWord(page->data()), 32);
    EXPECT_EQ(ReadWord(page->data() + 2), 3);
    EXPECT_EQ(std::vector<uint8_t>(page->begin() + 4, page->begin() + 10), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(At(10), Untouched);
}

TEST_F(LoadPcxTest, AResourceShorterThanTheHeaderDecodesNoPixels) {
    struct Case {
        const char* label;
        size_t bytes;
    } cases[] = {{"fields cut at 60", 60}, {"fields whole, no data", 100}, {"header only", 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        page->fill(Untouched);
        std::string file = PcxHeader({.width = 4, .height = 4}).substr(0, c.bytes);
        EXPECT_EQ(Load(file, LoadFlags::Block, 100), 0);
        // The block header is written from the sizes that are there; no pixel follows.
        EXPECT_EQ(ReadWord(page->data() + 100), 32);
        EXPECT_EQ(ReadWord(page->data() + 102), 4);
        for (int i = 104; i < 104 + 16; ++i) ASSERT_EQ(At(i), Untouched) << i;
    }
}

TEST_F(LoadPcxTest, ScanLinesShorterThanTheWidthFillTheirStart) {
    // Eight pixels a row in scan lines of four: each row gets its first four pixels only.
    std::string file = PcxHeader({.width = 8, .height = 2, .bytesPerLine = 4}) +
                       EncodeRuns({1, 2, 3, 4, 5, 6, 7, 8}) + PcxPalette(RampPalette());
    EXPECT_EQ(Load(file, LoadFlags::Block), 0);
    EXPECT_EQ(std::vector<uint8_t>(page->begin() + 4, page->begin() + 20),
              (std::vector<uint8_t>{1, 2, 3, 4, Untouched, Untouched, Untouched, Untouched, 5, 6, 7, 8, Untouched,
                                    Untouched, Untouched, Untouched}));
}

TEST_F(LoadPcxTest, PageModeRowsWiderThanTheScreenRunOnInMemory) {
    // A row of 321 pixels: the last lands where the next row starts, and row 1 writes over it.
    std::vector<uint8_t> rows(322 * 2);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i % 200);
    std::string file = PcxHeader({.width = 321, .height = 2}) + EncodeRuns(rows) + PcxPalette(RampPalette());
    EXPECT_EQ(Load(file, 0), 0);
    EXPECT_EQ(At(0), 0);
    EXPECT_EQ(At(319), 119);
    EXPECT_EQ(At(320), rows[322]);  // row 1's first pixel
    EXPECT_EQ(At(640), rows[322 + 320]);
    EXPECT_EQ(At(641), Untouched);
}

TEST_F(LoadPcxTest, AWidthBelowOneInPageModeWritesNothing) {
    std::string file = PcxHeader({.width = 4, .height = 4});
    file[8] = 0;
    file[4] = 2;
    file += EncodeRuns(std::vector<uint8_t>(16, 1)) + PcxPalette(RampPalette());
    EXPECT_EQ(Load(file, 0), 0);
    for (uint8_t b : *page) ASSERT_EQ(b, Untouched);
}

TEST_F(LoadPcxTest, APaletteCutShortReadsZerosBeforeTheFile) {
    // 230 bytes in all: the last 768 start 538 bytes before the file, which read as 0; the rest
    // of the palette is the whole file, header first.
    std::string file = PcxHeader({.width = 2, .height = 1}) + EncodeRuns({1, 2}) + std::string(100, '\x40');
    ASSERT_EQ(file.size(), 230u);
    EXPECT_EQ(Load(file, LoadFlags::Block | LoadFlags::SetPalette | LoadFlags::ReturnPalette), 0);
    for (int i = 0; i < 538; ++i) ASSERT_EQ(palette[i], 0) << i;
    EXPECT_EQ(palette[538], 10 / 4);  // the manufacturer byte
    EXPECT_EQ(palette[539], 5 / 4);   // the version
    EXPECT_EQ(palette[767], 0x40 / 4);
    EXPECT_EQ(machine.paletteWrites.size(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(page->begin() + 4, page->begin() + 6), (std::vector<uint8_t>{1, 2}));
}

TEST_F(LoadPcxTest, AMemberPaletteCutShortReadsTheArchiveBeforeIt) {
    // A member shorter than a palette: the window reaches back into the archive's own bytes.
    gfxtest::ArchivePlan plan;
    std::string file = PcxHeader({.width = 2, .height = 1}) + EncodeRuns({1, 2});
    plan.members = {{"FILLER", std::string(2000, '\x80')}, {"SHORT.PCX", file}};
    std::string archive = dir.Write("zulan.dat", BuildArchive(plan));
    ASSERT_EQ(LoadPcx(CurrentDirectory(), machine, "short.pcx|" + archive, page->data(), 0, palette, LoadFlags::ReturnPalette), 0);
    const size_t before = 768 - file.size() - 19;  // the filler's last bytes, then SHORT.PCX's member header
    for (size_t i = 0; i < before; ++i) ASSERT_EQ(palette[i], 0x80 / 4) << i;
    EXPECT_EQ(palette[767 - file.size() + 1], 10 / 4);
}

}  // namespace
}  // namespace zulan
