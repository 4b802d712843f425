#pragma once
// The replay file: a header with what the run depends on besides its input (the program and
// archive it ran with, the seed, the command line, zulan.cfg and zulan.hi as they were at the
// start), then blocks of coded host answers, each closed by a checkpoint. docs/replay-format.md
// describes the bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zulan::replay {

constexpr uint16_t FormatVersion = 2;
constexpr char Magic[8] = {'Z', 'U', 'L', 'N', 'R', 'P', 'L', 'Y'};
// Larger start-up files are not what the game writes; a replay refuses them.
constexpr size_t MaxStartFileBytes = 1 << 20;
constexpr size_t MaxTextBytes = 4096;
// A block ends by its 4,096th frame at the latest, so no block holds more.
constexpr uint64_t MaxBlockFrames = 4096;

struct ReplayHeader {
    std::string program;  // the program's version, "0.42"
    uint64_t archiveSize = 0;
    uint64_t archiveDigest = 0;
    std::optional<uint32_t> seed;
    bool window = false;  // recorded in the SDL window, else headless
    bool mouse = false;   // the PC had a mouse driver
    bool pauseOnFocusLoss = false;  // a round in play paused when the window lost the keyboard
    std::string commandLine;
    std::optional<std::string> config;      // zulan.cfg, when there was one
    std::optional<std::string> highScores;  // zulan.hi, when there was one
};

enum class BlockEnd : uint8_t {
    Periodic = 1,  // a few seconds of play
    RoundEnd = 2,  // a round has just ended
    End = 3,       // the program ended
};

// What a run looked like where a block ends: digests of the game's state and of the picture on
// the display (page, palette, mode), the host calls the block held and the fine units of the
// clock since the first reading.
struct Checkpoint {
    uint64_t stateDigest = 0;
    uint64_t pictureDigest = 0;
    uint64_t calls = 0;
    uint64_t units = 0;
};

struct BlockInfo {
    BlockEnd kind = BlockEnd::Periodic;
    uint64_t frames = 0;      // frames shown in the block
    uint64_t firstFrame = 0;  // frames shown before it
    size_t dataOffset = 0;    // its coded bytes in ReplayFile::bytes
    size_t dataSize = 0;
    Checkpoint check;
};

struct ReplayFile {
    ReplayHeader header;
    std::vector<uint8_t> bytes;
    std::vector<BlockInfo> blocks;
    // The last block is the program's end. A recording stopped by a crash or a kill holds its
    // whole blocks up to then and no end.
    bool complete = false;
    // Where the blocks' bytes ended when the file is not complete (for messages).
    size_t cutAt = 0;
};

std::vector<uint8_t> HeaderBytes(const ReplayHeader& header);
// Empty when a reader takes the header; else what in it is over the reader's limits, as one line.
std::string HeaderProblem(const ReplayHeader& header);
std::vector<uint8_t> BlockBytes(BlockEnd kind, uint64_t frames, const std::vector<uint8_t>& data,
                                const Checkpoint& check);

// Reads a whole replay. On a file that is not one (other magic, other format version, garbage,
// a header cut short, a block declaring more frames than a recording writes or than its coded
// bytes can carry) returns false with a one-line reason in `error`. A file whose blocks stop
// early is read as far as its whole blocks go, with `complete` false. `LoadReplay` opens only a
// regular file, without waiting on a FIFO.
bool ParseReplay(std::vector<uint8_t> bytes, ReplayFile& file, std::string& error);
bool LoadReplay(const std::string& path, ReplayFile& file, std::string& error);
// A recording still being made: reads the whole blocks that have come into `file.bytes` since
// the last read (from `file.cutAt`). False with a reason on a damaged block.
bool ReadMoreBlocks(ReplayFile& file, std::string& error);

// Digest of a whole file's bytes (the archive's, for the header); false when it cannot be read.
bool DigestFile(const std::string& path, uint64_t& size, uint64_t& digest);

}  // namespace zulan::replay
