#include "gfx/bmp.h"

#include <cstdio>

#include "gfx/page.h"
#include "files/bmp_writer.h"

namespace zulan {

namespace {

// Written as for the full screen whatever the picture's size, as the old screenshots were.
constexpr uint32_t BmpImageSizeField = 64000;

bool Refuse(const std::string& name, const char* what) {
    std::fprintf(stderr, "zulan: could not save %s (%s)\n", name.c_str(), what);
    return false;
}

}  // namespace

bool SaveBmp(Machine& machine, const std::string& name, const uint8_t* page, uint16_t& offset) {
    const uint8_t* pixels = machine.DisplayPage();
    uint32_t width = ScreenWidth, height = ScreenHeight;
    // The display holds no spare bytes and no image block: it is always the whole screen.
    if (page && page != machine.DisplayPage()) {
        width = ImageWidth(page + offset);
        height = ImageHeight(page + offset);
        offset = static_cast<uint16_t>(offset + ImageHeaderBytes);
        pixels = page + offset;
        if (offset + uint64_t{width} * height > PageBytes) return Refuse(name, "the picture runs past its page");
    }

    return WriteBmp(machine.Dac(), name, pixels, width, height, BmpImageSizeField);
}

}  // namespace zulan
