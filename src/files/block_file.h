#pragma once
// Whole-table reads and writes of the high-score file at a byte position, as the game's block
// routine moved them: the file is opened on first use (never created here) and stays open until
// it is closed.
#include <cstdint>
#include <cstdio>
#include <string>

namespace zulan {

// The result of a block move when the file cannot be opened.
constexpr int16_t BlockFileMissing = -1;

struct BlockFileHandle {
    std::FILE* file = nullptr;
};

// Move `count` bytes at byte `position` (from 0) of the file at `path`, which then moves on by
// `count`. The result is the number of bytes moved, or BlockFileMissing.
int16_t ReadBlock(const std::string& path, BlockFileHandle& handle, int32_t& position, uint8_t* buffer,
                  int32_t count);
int16_t WriteBlock(const std::string& path, BlockFileHandle& handle, int32_t& position, const uint8_t* buffer,
                   int32_t count);
void CloseBlockFile(BlockFileHandle& handle);

}  // namespace zulan
