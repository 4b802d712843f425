// The replay file's header and blocks: what is written is read back, and every kind of file that
// is not a whole replay gets its one-line reason, never a read outside the file.
#include "replay/replay_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "replay/range_coder.h"
#include "support/files.h"

namespace zulan::replay {
namespace {

// The config holds a zero byte, so its length is given outright: a string built from the bare
// literal would stop after the seventh character. The seed is above 2^31, so a signed 32-bit field
// would not bring it back.
ReplayHeader FullHeader() {
    ReplayHeader h;
    h.program = "0.42";
    h.archiveSize = 123456;
    h.archiveDigest = 0x0123456789ABCDEFull;
    h.seed = 4000000000u;
    h.window = true;
    h.commandLine = "-more";
    h.config = std::string("zulncfg\0\1", 9);
    h.highScores = std::string(279, 'x');
    return h;
}

// The reader refuses a run whose first byte is not zero, so that byte is cleared; the six others
// carry the fill that tells one block from another.
std::vector<uint8_t> Run(uint8_t fill) {
    std::vector<uint8_t> data(7, fill);
    data[0] = 0;
    return data;
}

// A header and three blocks: a few seconds, a round's end and the program's end.
std::vector<uint8_t> Recording(const ReplayHeader& header) {
    std::vector<uint8_t> bytes = HeaderBytes(header);
    // Each checkpoint is four neighbouring numbers from n, such as 10, 11, 12, 13, so a field read
    // from the wrong place shows up as a wrong value.
    auto add = [&](BlockEnd kind, uint64_t frames, uint8_t fill, uint64_t n) {
        std::vector<uint8_t> b = BlockBytes(kind, frames, Run(fill), Checkpoint{n, n + 1, n + 2, n + 3});
        bytes.insert(bytes.end(), b.begin(), b.end());
    };
    add(BlockEnd::Periodic, 140, 1, 10);
    add(BlockEnd::RoundEnd, 0, 2, 20);
    add(BlockEnd::End, 300, 3, 30);
    return bytes;
}

TEST(ReplayFile, WhatIsWrittenIsReadBack) {
    for (bool full : {true, false}) {
        SCOPED_TRACE(full);
        ReplayHeader header = full ? FullHeader() : ReplayHeader{};
        ReplayFile file;
        std::string error;
        ASSERT_TRUE(ParseReplay(Recording(header), file, error)) << error;
        const ReplayHeader& h = file.header;
        EXPECT_EQ(h.program, header.program);
        EXPECT_EQ(h.archiveSize, header.archiveSize);
        EXPECT_EQ(h.archiveDigest, header.archiveDigest);
        EXPECT_EQ(h.seed, header.seed);
        EXPECT_EQ(h.window, header.window);
        EXPECT_EQ(h.commandLine, header.commandLine);
        EXPECT_EQ(h.config, header.config);
        EXPECT_EQ(h.highScores, header.highScores);

        EXPECT_TRUE(file.complete);
        ASSERT_EQ(file.blocks.size(), 3u);
        const BlockEnd kinds[] = {BlockEnd::Periodic, BlockEnd::RoundEnd, BlockEnd::End};
        // A block starts at the sum of the frames before it: 0, then 140, and 140 again because
        // the block at the round's end adds none.
        const uint64_t firstFrames[] = {0, 140, 140};
        for (int i = 0; i < 3; ++i) {
            const BlockInfo& b = file.blocks[i];
            EXPECT_EQ(b.kind, kinds[i]);
            EXPECT_EQ(b.firstFrame, firstFrames[i]);
            EXPECT_EQ(b.check.stateDigest, 10u * (i + 1));
            EXPECT_EQ(b.check.units, 10u * (i + 1) + 3);
            ASSERT_EQ(b.dataSize, 7u);
            // Byte 1 is looked at because byte 0 is zero in every run; the size check above keeps
            // the index inside the run.
            EXPECT_EQ(file.bytes[b.dataOffset + 1], i + 1) << "the block's coded bytes are where it says";
        }
    }
}

TEST(ReplayFile, FilesThatAreNoReplayAreRefused) {
    const std::vector<uint8_t> good = Recording(FullHeader());
    const size_t header = HeaderBytes(FullHeader()).size();
    // Copies the good file and changes a single byte, so the reason given can only come from that
    // byte.
    auto with = [&](size_t at, uint8_t byte) {
        std::vector<uint8_t> b = good;
        b[at] = byte;
        return b;
    };
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // After the two version bytes comes the length of the first text, seven bits to a byte, with
    // the top bit meaning that more follows. Here the bytes go on past 64 bits, so no value can be
    // formed.
    std::vector<uint8_t> garbage(Magic, Magic + 8);
    garbage.insert(garbage.end(), {static_cast<uint8_t>(FormatVersion), 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    // 0xFF, 0xFF, 0x03 gives 127 + 127 * 128 + 3 * 16384 = 65535. No text follows, yet the
    // expected reason is damage and not a short file: the limit has to be checked before the bytes
    // are looked for.
    std::vector<uint8_t> longText(Magic, Magic + 8);
    longText.insert(longText.end(), {static_cast<uint8_t>(FormatVersion), 0, 0xFF, 0xFF, 0x03});  // a version text of 65535 bytes

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Offsets follow the layout: two version bytes at 8, five for 0.42 with its length, then
    // sixteen more up to the flags. In the first block one byte of kind, two for 140 frames and
    // one for the size put the run at header + 4. A change to any of these widths moves the
    // offsets.
    const std::vector<Case> cases = {
        {"empty", {}, "not a Zulan replay"},
        {"another magic", with(0, 'z'), "not a Zulan replay"},
        {"a later format version", with(8, 3), "a replay of format 3; this Zulan plays only format 2"},
        {"the first format, of the machine's registers", with(8, 1),
         "a replay of format 1, recorded by an older Zulan; this Zulan plays only format 2"},
        {"version cut off", std::vector<uint8_t>(good.begin(), good.begin() + 9), "cut short inside its header"},
        {"unknown header flags", with(8 + 2 + 5 + 16, 0xC0), "damaged: its header holds values no recording writes"},
        {"an endless number", garbage, "damaged: its header holds values no recording writes"},
        {"a text longer than any", longText, "damaged: its header holds values no recording writes"},
        {"a block of unknown kind", with(header, 9), "damaged: a block of unknown kind 9"},
        {"a block whose run does not start with zero", with(header + 4, 1), "damaged: the block at byte"},
        {"bytes after the end", trailing, "damaged: 1 bytes follow the end of the recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayFile file;
        std::string error;
        EXPECT_FALSE(ParseReplay(c.bytes, file, error));
        // Only the start of the message is compared, since some reasons go on with details such as
        // the byte where the block lies.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(ReplayFile, EveryCutInTheHeaderIsRefusedAndEveryCutInTheBlocksKeepsTheWholeOnes) {
    const std::vector<uint8_t> good = Recording(FullHeader());
    const size_t header = HeaderBytes(FullHeader()).size();
    ReplayFile whole;
    std::string error;
    ASSERT_TRUE(ParseReplay(good, whole, error));
    // Cuts begin at 8, with the magic whole, and stop one byte short of the full file, so the
    // closing block is never whole and complete stays false.
    for (size_t size = 8; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        ReplayFile file;
        bool read = ParseReplay(std::vector<uint8_t>(good.begin(), good.begin() + size), file, error);
        if (size < header) {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, "cut short inside its header");
            continue;
        }
        ASSERT_TRUE(read) << error;
        EXPECT_FALSE(file.complete);
        size_t wholeBlocks = 0;
        // Offsets from the whole file hold for a cut one, which is a prefix of it. A block ends 16
        // + 2 bytes after its coded run; a cut one byte earlier loses that block but keeps those
        // before it.
        for (const BlockInfo& b : whole.blocks)
            if (b.dataOffset + b.dataSize + 16 + 2 <= size) ++wholeBlocks;
        EXPECT_EQ(file.blocks.size(), wholeBlocks);
    }
}

// A block may declare no more frames than a recording closes a block at: a small file declaring
// 2^32 frames over a run of zero bytes is refused as it is read, before any playback.
TEST(ReplayFile, ABlockOfMoreFramesThanARecordingWritesIsRefused) {
    // The limit itself is allowed: 4096 frames are read, 4097 are refused.
    struct Case {
        uint64_t frames;
        size_t runBytes;
        bool read;
    } cases[] = {{MaxBlockFrames, 5, true}, {MaxBlockFrames + 1, 5, false}, {uint64_t{1} << 32, 1 << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        std::vector<uint8_t> bytes = HeaderBytes(FullHeader());
        const std::vector<uint8_t> block =
            BlockBytes(BlockEnd::Periodic, c.frames, std::vector<uint8_t>(c.runBytes, 0), Checkpoint{1, 2, c.frames, 4});
        bytes.insert(bytes.end(), block.begin(), block.end());
        ReplayFile file;
        std::string error;
        // The accepted file has no closing block and still reads, as a recording broken off
        // between blocks does.
        EXPECT_EQ(ParseReplay(bytes, file, error), c.read) << error;
        if (!c.read) {
            // The block begins where the header ends, so the header's size is the byte the message
            // must name.
            EXPECT_EQ(error, "damaged: the block at byte " + std::to_string(HeaderBytes(FullHeader()).size()) +
                                 " declares " + std::to_string(c.frames) +
                                 " frames; a recording's block holds at most 4096");
        }
    }
}

// A block may declare no more host calls than its coded bytes can carry, each call decoding at
// least one decision of the run.
TEST(ReplayFile, ABlockOfMoreCallsThanItsBytesCanCarryIsRefused) {
    // The checkpoint's third number counts the host calls. The bound for 5 bytes is read and one
    // more is refused; the block declares a single frame, so the frame limit plays no part.
    for (const uint64_t calls : {CodedDecisionsAtMost(5), CodedDecisionsAtMost(5) + 1}) {
        SCOPED_TRACE(calls);
        std::vector<uint8_t> bytes = HeaderBytes(FullHeader());
        const std::vector<uint8_t> block =
            BlockBytes(BlockEnd::Periodic, 1, std::vector<uint8_t>(5, 0), Checkpoint{1, 2, calls, 4});
        bytes.insert(bytes.end(), block.begin(), block.end());
        ReplayFile file;
        std::string error;
        const bool read = ParseReplay(bytes, file, error);
        EXPECT_EQ(read, calls == CodedDecisionsAtMost(5)) << error;
        if (!read) {
            EXPECT_EQ(error, "damaged: the block at byte " + std::to_string(HeaderBytes(FullHeader()).size()) +
                                 " declares " + std::to_string(calls) +
                                 " host calls, more than its 5 coded bytes can carry");
        }
    }
}

// What a reader refuses, the writer refuses to write: the texts and the start-up files over
// their limits are named before anything is recorded.
TEST(ReplayFile, AHeaderOverTheReadersLimitsIsNamedBeforeItIsWritten) {
    // An empty problem means that the header may be written.
    struct Case {
        const char* what;
        std::function<void(ReplayHeader&)> change;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"as a recording has it", [](ReplayHeader&) {}, ""},
        {"game words at the limit", [](ReplayHeader& h) { h.commandLine.assign(MaxTextBytes, 'w'); }, ""},
        {"game words over it", [](ReplayHeader& h) { h.commandLine.assign(MaxTextBytes + 1, 'w'); },
         "the game's words on the command line are 4097 bytes; a replay holds at most 4096"},
        {"a long version", [](ReplayHeader& h) { h.program.assign(MaxTextBytes + 1, '1'); },
         "the program's version is longer than a replay holds"},
        {"a large zulan.cfg", [](ReplayHeader& h) { h.config = std::string(MaxStartFileBytes + 1, 'c'); },
         "zulan.cfg is larger than any the game writes"},
        {"a large zulan.hi", [](ReplayHeader& h) { h.highScores = std::string(MaxStartFileBytes + 1, 'h'); },
         "zulan.hi is larger than any the game writes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayHeader h = FullHeader();
        // Each case changes a fresh full header, so a problem can only come from the field it
        // touches.
        c.change(h);
        EXPECT_EQ(HeaderProblem(h), c.problem);
        // Whatever the writer lets through, the reader takes.
        if (HeaderProblem(h).empty()) {
            ReplayFile file;
            std::string error;
            // A header with no block after it is already readable, so this holds the two sides'
            // limits against each other: game words of 4096 bytes must pass both.
            EXPECT_TRUE(ParseReplay(HeaderBytes(h), file, error)) << error;
        }
    }
}

// A replay is only ever a regular file: a FIFO is refused without waiting for a writer (in a
// child with an alarm, so that a wait ends the child, not the run), a directory is named as one.
TEST(ReplayFile, OnlyARegularFileIsOpenedAndAFifoIsNeverWaitedOn) {
    test::ScratchDir dir;
    const std::string fifo = dir.File("a fifo.zrp"), directory = dir.File("a directory.zrp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(directory);
    // Reading /dev/zero never reaches an end, so the kind of file has to be checked before its
    // contents are read.
    const struct {
        std::string path;
        const char* error;
    } cases[] = {{fifo, "cannot be read: not a regular file"},
                 {directory, "cannot be read: Is a directory"},
                 {"/dev/zero", "cannot be read: not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string said;
        const int status = test::RunInChild(
            [&] {
                // The child has its own memory, so the error text travels back through stderr into
                // said, and a status of 0 stands for refused.
                ReplayFile file;
                std::string error;
                const bool read = LoadReplay(c.path, file, error);
                std::fprintf(stderr, "%s", error.c_str());
                return read ? 1 : 0;
            },
            said);
        EXPECT_EQ(status, 0) << "refused at once";
        EXPECT_EQ(said, c.error);
    }
}

}  // namespace
}  // namespace zulan::replay
