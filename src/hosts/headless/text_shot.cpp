/*
 * Hands a text picture to WriteBmp with the screen's own DAC, counting one byte for each pixel.
 */
#include "hosts/headless/text_shot.h"

#include "files/bmp_writer.h"
#include "platform/text_glyphs.h"

namespace zulan {

bool SaveTextShot(const Screen& screen, const std::string& file, const uint8_t* pixels) {
    return WriteBmp(screen.Dac(), file, pixels, TextPixelWidth, TextPixelHeight, TextPixelWidth * TextPixelHeight);
}

}  // namespace zulan
