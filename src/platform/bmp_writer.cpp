/*
 * Saves an 8-bit picture and its 256 colours as an uncompressed BMP. Header and palette are built
 * in one array, the rows follow it, and every failure ends in a line on standard error and false.
 */
#include "platform/bmp_writer.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zulan {

namespace {

constexpr uint32_t BmpHeaderBytes = 54;
constexpr uint32_t BmpPixelsAt = 1078;  // header + 256 palette entries of 4 bytes
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Low byte first, as BMP wants, whatever the machine's own byte order.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool Complain(const std::string& name, const char* what) {
    std::fprintf(stderr, "zulan: screenshot %s not saved: %s\n", name.c_str(), what);
    return false;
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
        // An entry is blue, green, red and a zero byte. A level of 63 becomes 252; 64 would wrap
        // to 0.
        entry[0] = static_cast<uint8_t>(b * 4);
        entry[1] = static_cast<uint8_t>(g * 4);
        entry[2] = static_cast<uint8_t>(r * 4);
    }

    // Written beside the old file and renamed over it, so a failed save never leaves half a picture.
    const std::string temporary = name + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return Complain(name, std::strerror(errno));
    bool written = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    // With a positive height the bottom row comes first, so y runs from height - 1 to 0. No
    // padding is written, and BMP rows fill whole groups of four bytes, so width has to be a
    // multiple of 4.
    for (uint32_t y = height; written && y-- > 0;)
        written = std::fwrite(pixels + y * width, 1, width, file) == width;
    int error = written ? 0 : errno;
    // Buffered bytes may be written only now, so a full disk can first show here.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), name.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::remove(temporary.c_str());
        return Complain(name, error ? std::strerror(error) : "write failed");
    }
    return true;
}

}  // namespace zulan
