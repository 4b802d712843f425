#pragma once
// Uncompressed 8-bit Windows bitmaps of any picture in the live palette: the game's screenshots
// and the headless machine's shots are both written this way.
#include <array>
#include <cstdint>
#include <string>

namespace zulan {

// width x height bytes in the 6-bit palette `dac` (rows top to bottom), through a temporary file and a rename.
// `imageSizeField` is what the header's image-size word says. Returns false (and says why on
// standard error) when the file cannot be written.
bool WriteBmp(const std::array<uint8_t, 768>& dac, const std::string& name, const uint8_t* pixels, uint32_t width, uint32_t height,
              uint32_t imageSizeField);

}  // namespace zulan
