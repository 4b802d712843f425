#pragma once
// Files the program writes (the configuration, the high scores) must never be left half written:
// the new contents go to a temporary file beside the old one, are flushed to the disk, and only
// then take the old file's name in one step.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zulan {

// True when `name` now holds exactly the `size` bytes. On failure the old file is untouched, the
// temporary file is removed and the reason is written to standard error.
bool WriteFileSafely(const std::string& name, const uint8_t* data, size_t size);

}  // namespace zulan
