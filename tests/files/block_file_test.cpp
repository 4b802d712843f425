/*
 * Checks reading and writing of fixed-size blocks through a handle that opens its file on first
 * use and stays open until CloseBlockFile. The caller owns the position, and each call moves it
 * on, so consecutive blocks need no seeking. A score-table layout of 9 header bytes and 270 bytes
 * of rows serves as the example.
 */
#include "files/block_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/archive.h"
#include "support/files.h"

namespace zulan {
namespace {

using test::ScratchDir;

TEST(BlockFile, ReadsAndWritesWholeTablesAndMovesThePosition) {
    ScratchDir dir;
    // Laid out at full length first, 9 + 270 bytes, so both writes replace bytes in place and the
    // size must still be 279 at the end.
    std::string path = dir.Write("zulan.hi", std::string(279, '\0'));
    BlockFileHandle handle;
    int32_t position = 0;
    int32_t count = 9;
    std::string header = "zulnscore";
    EXPECT_EQ(WriteBlock(path, handle, position, reinterpret_cast<const uint8_t*>(header.data()), count), 9);
    EXPECT_EQ(position, 9);
    std::vector<uint8_t> rows(270);
    for (int i = 0; i < 270; ++i) rows[i] = static_cast<uint8_t>(i);
    count = 270;
    EXPECT_EQ(WriteBlock(path, handle, position, rows.data(), count), 270);
    // Closing clears the handle, so the read below opens the file afresh by its path.
    CloseBlockFile(handle);
    EXPECT_EQ(handle.file, nullptr);

    std::vector<uint8_t> back(270);
    position = 0;
    count = 270;
    EXPECT_EQ(ReadBlock(path, handle, position, back.data(), count), 270);
    EXPECT_EQ(position, 270);
    std::string all = test::ReadBytes(path);
    ASSERT_EQ(all.size(), 279u);
    EXPECT_EQ(all.substr(0, 9), "zulnscore");
    // Row byte 200 lies at file offset 209, which shows that the second write began right after
    // the header.
    EXPECT_EQ(static_cast<uint8_t>(all[9 + 200]), 200);
    EXPECT_EQ(back[9], 0);  // read from offset 0: the header's bytes came first
    EXPECT_EQ(back[0], 'z');
    CloseBlockFile(handle);
}

TEST(BlockFile, ShortFileReadsWhatItHas) {
    ScratchDir dir;
    std::string path = dir.Write("zulan.hi", "zuln");
    BlockFileHandle handle;
    int32_t position = 0, count = 9;
    std::string header(9, ' ');
    EXPECT_EQ(ReadBlock(path, handle, position, reinterpret_cast<uint8_t*>(header.data()), count), 4);
    EXPECT_EQ(header, "zuln     ");
    // The position moves by the 9 bytes asked for, not the 4 that were read; only the return value
    // tells that the block was short. The rest of the buffer keeps what it held.
    EXPECT_EQ(position, 9);
    CloseBlockFile(handle);
}

TEST(BlockFile, MissingFileIsNotCreated) {
    ScratchDir dir;
    BlockFileHandle handle;
    int32_t position = 0, count = 9;
    uint8_t buffer[9];
    EXPECT_EQ(ReadBlock(dir.File("zulan.hi"), handle, position, buffer, count), BlockFileMissing);
    EXPECT_EQ(handle.file, nullptr);
    EXPECT_EQ(FileExists(CurrentDirectory(), dir.File("zulan.hi")), 0);
}

}  // namespace
}  // namespace zulan
