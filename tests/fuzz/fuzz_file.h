#pragma once
// The loaders read files, so every fuzz input is written to one scratch file first.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zulan::fuzz {

// Writes the bytes to this process's scratch file (under the temporary directory, named after
// `label`) and returns its path.
const std::string& WriteScratch(const char* label, const uint8_t* data, size_t size);

// Stops the run with a message when a property of a loader does not hold.
[[noreturn]] void Violated(const char* what);

}  // namespace zulan::fuzz
