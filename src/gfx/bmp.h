#pragma once
// Screenshots as uncompressed 8-bit Windows bitmaps in the live palette.
#include <cstdint>
#include <string>

#include "files/bmp_writer.h"
#include "platform/machine.h"

namespace zulan {

// `page` null (or the display page itself): the display (320 x 200). Otherwise `page + offset` holds an image block and the
// offset is advanced past its header. Returns false (and says why on standard error) when the
// file cannot be written; the game goes on either way.
bool SaveBmp(Machine& machine, const std::string& name, const uint8_t* page, uint16_t& offset);

}  // namespace zulan
