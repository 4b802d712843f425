#include "files/block_file.h"

namespace zulan {

namespace {

// Opens the file on first use and goes to `position`; false with `result` set when it cannot.
bool Seek(const std::string& path, BlockFileHandle& handle, int32_t position, int16_t& result) {
    if (!handle.file) {
        handle.file = std::fopen(path.c_str(), "r+b");
        if (!handle.file) {
            result = BlockFileMissing;
            return false;
        }
    }
    result = 0;
    return std::fseek(handle.file, static_cast<long>(position), SEEK_SET) == 0;
}

int16_t Moved(size_t bytes) { return static_cast<int16_t>(static_cast<uint16_t>(bytes)); }

}  // namespace

int16_t ReadBlock(const std::string& path, BlockFileHandle& handle, int32_t& position, uint8_t* buffer,
                  int32_t count) {
    int16_t result = 0;
    if (!Seek(path, handle, position, result)) return result;
    position += count;
    return Moved(std::fread(buffer, 1, static_cast<uint16_t>(count), handle.file));
}

int16_t WriteBlock(const std::string& path, BlockFileHandle& handle, int32_t& position, const uint8_t* buffer,
                   int32_t count) {
    int16_t result = 0;
    if (!Seek(path, handle, position, result)) return result;
    position += count;
    size_t done = std::fwrite(buffer, 1, static_cast<uint16_t>(count), handle.file);
    std::fflush(handle.file);
    return Moved(done);
}

void CloseBlockFile(BlockFileHandle& handle) {
    if (handle.file) std::fclose(handle.file);
    handle.file = nullptr;
}

}  // namespace zulan
