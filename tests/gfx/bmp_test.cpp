/*
 * Reads the picture files written by SaveBmp back as raw bytes and checks header fields, palette
 * and pixels at fixed offsets. Most tests fill a TestMachine's display page, save into a scratch
 * directory and compare the file with that same memory. A null page or the display page itself
 * gives the 320 x 200 screen, while another page with an offset gives the image block stored
 * there. The last tests cover saves that fail and processes saving to one name at once.
 */
#include "gfx/bmp.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "gfx/blits.h"
#include "gfx/gfx_files.h"
#include "gfx/page.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

// Little-endian read: bytes 36 FE 00 00 give 0xFE36 = 65078. Each char goes through uint8_t first,
// because a signed char of 0x80 or more would spread its sign over the higher bytes. There is no
// bounds check, so callers assert the file size beforehand.
uint32_t Long(const std::string& b, size_t at) {
    return uint32_t{static_cast<uint8_t>(b[at])} | uint32_t{static_cast<uint8_t>(b[at + 1])} << 8 |
           uint32_t{static_cast<uint8_t>(b[at + 2])} << 16 | uint32_t{static_cast<uint8_t>(b[at + 3])} << 24;
}

uint16_t Word(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint8_t Byte(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]); }

TEST(SaveBmp, DisplayInOneColourGivesTheWholeFile) {
    test::ScratchDir dir;
    TestMachine machine;
    FillBytes(machine.DisplayPage(), 5, 0);
    machine.SetPaletteEntry(5, 63, 32, 0);
    uint16_t offset = 0;
    ASSERT_TRUE(SaveBmp(machine, dir.File("Zulancap.bmp"), nullptr, offset));
    EXPECT_EQ(offset, 0);
    std::string b = test::ReadBytes(dir.File("Zulancap.bmp"));
    // 14 + 40 bytes of headers, 256 * 4 of palette and 64000 pixels make 65078, so pixels start at
    // 1078.
    ASSERT_EQ(b.size(), 65078u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(Long(b, 2), 65078u);
    EXPECT_EQ(Word(b, 6), 0);
    EXPECT_EQ(Word(b, 8), 0);
    EXPECT_EQ(Long(b, 10), 1078u);
    EXPECT_EQ(Long(b, 14), 40u);
    EXPECT_EQ(Long(b, 18), 320u);
    EXPECT_EQ(Long(b, 22), 200u);
    EXPECT_EQ(Word(b, 26), 1);
    EXPECT_EQ(Word(b, 28), 8);
    EXPECT_EQ(Long(b, 30), 0u);
    EXPECT_EQ(Long(b, 34), 64000u);
    EXPECT_EQ(Long(b, 38), 3790u);
    EXPECT_EQ(Long(b, 42), 3780u);
    EXPECT_EQ(Long(b, 46), 0u);
    EXPECT_EQ(Long(b, 50), 0u);
    // Palette entries follow the 54 header bytes as blue, green, red, zero. Six-bit components are
    // multiplied by 4: 63 becomes 252 and 32 becomes 128.
    const size_t entry5 = 54 + 4 * 5;
    EXPECT_EQ(Byte(b, entry5), 0);
    EXPECT_EQ(Byte(b, entry5 + 1), 128);
    EXPECT_EQ(Byte(b, entry5 + 2), 252);
    EXPECT_EQ(Byte(b, entry5 + 3), 0);
    for (size_t i = 1078; i < b.size(); ++i) ASSERT_EQ(Byte(b, i), 5) << i;
    EXPECT_FALSE(test::ReadBytes(dir.File("Zulancap.bmp.tmp")).size());
}

TEST(SaveBmp, RowsGoBottomUpAndThePaletteIsScaledToEightBits) {
    test::ScratchDir dir;
    TestMachine machine;
    uint8_t* display = machine.DisplayPage();
    // Going down one row adds 320 * 13, which is 144 modulo 251, and no two of the 200 rows come
    // out alike, so a swapped or flipped row shows.
    for (int i = 0; i < 64000; ++i) display[i] = static_cast<uint8_t>(i * 13 % 251);
    for (int e = 0; e < 256; ++e)
        machine.SetPaletteEntry(static_cast<uint8_t>(e), static_cast<uint8_t>(e % 64), static_cast<uint8_t>(63 - e % 64),
                                static_cast<uint8_t>(e / 4));
    uint16_t offset = 0;
    ASSERT_TRUE(SaveBmp(machine, dir.File("shot.bmp"), nullptr, offset));
    std::string b = test::ReadBytes(dir.File("shot.bmp"));
    ASSERT_EQ(b.size(), 65078u);
    EXPECT_EQ(Byte(b, 1078), display[199 * 320]);  // (0, 199)
    EXPECT_EQ(Byte(b, b.size() - 1), display[319]);  // (319, 0)
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Byte(b, 1078 + (199 - y) * 320 + x), display[y * 320 + x]);
    // Entry 200 has red 8, green 55 and blue 50, so the file must hold 200, 220, 32, 0.
    for (int e = 0; e < 256; ++e) {
        EXPECT_EQ(Byte(b, 54 + 4 * e), e / 4 * 4);
        EXPECT_EQ(Byte(b, 54 + 4 * e + 1), (63 - e % 64) * 4);
        EXPECT_EQ(Byte(b, 54 + 4 * e + 2), e % 64 * 4);
        EXPECT_EQ(Byte(b, 54 + 4 * e + 3), 0);
    }
}

TEST(SaveBmp, TheDisplayPageItselfIsTheWholeScreen) {
    test::ScratchDir dir;
    TestMachine machine;
    for (int i = 0; i < 64000; ++i) machine.DisplayPage()[i] = static_cast<uint8_t>(i / 320);
    uint16_t offset = 0;
    ASSERT_TRUE(SaveBmp(machine, dir.File("a.bmp"), nullptr, offset));
    // Passing the display page explicitly must not be taken for an image block: no header is
    // skipped, and the offset stays 0.
    ASSERT_TRUE(SaveBmp(machine, dir.File("b.bmp"), machine.DisplayPage(), offset));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(test::ReadBytes(dir.File("a.bmp")), test::ReadBytes(dir.File("b.bmp")));
}

TEST(SaveBmp, ReplacesALongerFile) {
    test::ScratchDir dir;
    TestMachine machine;
    // Longer than a picture by 34922 bytes, which would remain as a tail if the old file were
    // overwritten without being cut.
    std::string path = dir.Write("Zulancap.bmp", std::string(100000, 'x'));
    uint16_t offset = 0;
    ASSERT_TRUE(SaveBmp(machine, path, nullptr, offset));
    EXPECT_EQ(test::ReadBytes(path).size(), 65078u);
}

TEST(SaveBmp, ImageBlockWithoutRowPaddingAndTheOffsetMovedPastItsHeader) {
    test::ScratchDir dir;
    TestMachine machine;
    auto page = std::make_unique<ScreenPage>();
    for (int i = 0; i < 64000; ++i) (*page)[i] = static_cast<uint8_t>(i % 200);
    // The block lands at offset 60000, in row 187, clear of source rows 3 to 5, so the page still
    // holds the expected pixels for the comparison below. Its 4 header bytes account for the
    // offset ending at 60004.
    CaptureImage(page->data(), page->data() + 60000, 10, 3, 14, 5);  // 5 x 3: rows not a multiple of 4
    uint16_t offset = 60000;
    ASSERT_TRUE(SaveBmp(machine, dir.File("block.bmp"), page->data(), offset));
    EXPECT_EQ(offset, 60004);
    std::string b = test::ReadBytes(dir.File("block.bmp"));
    // Rows are written 5 bytes wide; padding them to 8 would give 24 pixel bytes instead of 15.
    ASSERT_EQ(b.size(), 1078u + 15u);
    EXPECT_EQ(Long(b, 2), 1093u);
    EXPECT_EQ(Long(b, 18), 5u);
    EXPECT_EQ(Long(b, 22), 3u);
    // The image size field stays at the full screen's 64000 even for 15 pixel bytes; only the file
    // size field follows the block.
    EXPECT_EQ(Long(b, 34), 64000u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Byte(b, 1078 + (2 - y) * 5 + x), (*page)[(3 + y) * 320 + 10 + x]) << x << "," << y;
}

TEST(SaveBmp, UnwritableFileIsReportedAndTheGameGoesOn) {
    test::ScratchDir dir;
    TestMachine machine;
    uint16_t offset = 0;
    ::testing::internal::CaptureStderr();
    bool saved = SaveBmp(machine, dir.File("no-such-directory/Zulancap.bmp"), nullptr, offset);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved);
    EXPECT_NE(said.find("Zulancap.bmp"), std::string::npos) << said;
    EXPECT_NE(said.find("could not save"), std::string::npos) << said;
}

TEST(SaveBmp, FailedReplaceLeavesNoHalfFile) {
    test::ScratchDir dir;
    TestMachine machine;
    // A directory stands where the picture should go: the finished file cannot be put in its place.
    std::filesystem::create_directory(dir.File("Zulancap.bmp"));
    uint16_t offset = 0;
    ::testing::internal::CaptureStderr();
    bool saved = SaveBmp(machine, dir.File("Zulancap.bmp"), nullptr, offset);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved);
    EXPECT_NE(said.find("could not save"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("Zulancap.bmp")));
    int entries = 0;
    // Counting entries also catches a temporary file left behind under whatever name it was given.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1) << "only the directory is there";
}

// Four games in one folder taking screenshots at the same moment each write a whole picture
// through a temporary name of their own: none fails, and the file is one whole picture.
TEST(SaveBmp, ScreenshotsOfFourGamesAtOnceNeverShareATemporaryName) {
    test::ScratchWorkingDir dir;
    constexpr int Processes = 4, Saves = 100;
    std::vector<pid_t> children;
    // The pipe is a starting gate. Nothing is ever written to it; a child's read returns 0 only
    // once every copy of the write end is closed, so each child closes its own copy and the parent
    // closes the last one after forking them all.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    for (int p = 0; p < Processes; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[1]);
            char go = 0;
            if (::read(ready[0], &go, 1) != 0) ::_exit(3);
            TestMachine machine;
            // Each child paints its own letter, so bytes from two pictures in one file can be told
            // apart.
            std::memset(machine.DisplayPage(), 'a' + p, PageBytes);
            uint16_t offset = 0;
            for (int i = 0; i < Saves; ++i)
                if (!SaveBmp(machine, "Zulancap.bmp", nullptr, offset)) ::_exit(1);
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(ready[0]);
    ::close(ready[1]);  // every child starts at once
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // Exit code 1 means a save failed, 3 that the wait at the pipe did not end as expected.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string file = test::ReadBytes("Zulancap.bmp");
    ASSERT_EQ(file.size(), 65078u);
    // Any of the four may have saved last, so the final pixel names the winner and the other 63999
    // must match it.
    EXPECT_EQ(file.substr(1078), std::string(64000, file.back())) << "one game's picture, whole";
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left";
}

}  // namespace
}  // namespace zulan
