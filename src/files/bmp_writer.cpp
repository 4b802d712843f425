#include "files/bmp_writer.h"

#include <array>
#include <vector>

#include "files/safe_file.h"

namespace zulan {

namespace {

constexpr uint32_t BmpHeaderBytes = 54;
constexpr uint32_t BmpPixelsAt = 1078;  // header + 256 palette entries of 4 bytes
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool WriteBmp(const std::array<uint8_t, 768>& dac, const std::string& name, const uint8_t* pixels, uint32_t width, uint32_t height,
              uint32_t imageSizeField) {
    std::array<uint8_t, BmpPixelsAt> head{};
    head[0] = 'B';
    head[1] = 'M';
    Put32(&head[2], width * height + BmpPixelsAt);
    Put32(&head[10], BmpPixelsAt);
    Put32(&head[14], 40);
    Put32(&head[18], width);
    Put32(&head[22], height);
    Put16(&head[26], 1);
    Put16(&head[28], 8);
    Put32(&head[34], imageSizeField);
    Put32(&head[38], 3790);
    Put32(&head[42], 3780);
    for (int e = 0; e < 256; ++e) {
        const uint8_t r = dac[3u * e], g = dac[3u * e + 1], b = dac[3u * e + 2];
        uint8_t* entry = &head[BmpHeaderBytes + 4u * e];
        entry[0] = static_cast<uint8_t>(b * 4);
        entry[1] = static_cast<uint8_t>(g * 4);
        entry[2] = static_cast<uint8_t>(r * 4);
    }

    // The whole picture is made first and saved as every file is, so a failed save never leaves
    // half a picture, and two games saving the same name at once each save a whole one.
    std::vector<uint8_t> file(head.begin(), head.end());
    file.reserve(head.size() + size_t{width} * height);
    for (uint32_t y = height; y-- > 0;) file.insert(file.end(), pixels + size_t{y} * width, pixels + size_t{y + 1} * width);
    return WriteFileSafely(name, file.data(), file.size());
}

}  // namespace zulan
