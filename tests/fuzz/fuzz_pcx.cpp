// The PCX loader on any file: the first input byte picks the load flags and the next two the
// block offset; the rest is the picture. The page must come out exactly as a plain decoder of the
// same rules makes it, and no byte outside the picture may change; a refused picture changes
// nothing. A picture encoded from the input's bytes loads back pixel for pixel with its palette.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "gfx/pcx.h"
#include "files/archive.h"

namespace {

using namespace zulan;

constexpr uint8_t Sentinel = 0xA5;

int Word(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// The loader's rules, written out as plainly as they read: where each pixel goes and which
// pictures would reach past the page.
bool Reference(const uint8_t* file, size_t size, uint16_t flags, uint16_t offset, uint8_t* page) {
    uint8_t header[68] = {};
    std::memcpy(header, file, std::min<size_t>(size, 68));
    const int width = Word(header + 8) - Word(header + 4) + 1;
    const int height = std::min(Word(header + 10) - Word(header + 6) + 1, 199);
    const int line = header[65] * static_cast<uint16_t>(Word(header + 66));
    const bool block = flags & LoadFlags::Block;
    const int64_t pixels = int64_t{std::max(width, 0)} * std::max(height, 0);
    if (block) {
        const int64_t claimed = int64_t{static_cast<uint16_t>(width * 8) / 8} * static_cast<uint16_t>(height);
        if (offset + 4 + std::max(pixels, claimed) > PageBytes) return false;
        page[offset] = static_cast<uint8_t>(width * 8);
        page[offset + 1] = static_cast<uint8_t>((width * 8) >> 8);
        page[offset + 2] = static_cast<uint8_t>(height);
        page[offset + 3] = static_cast<uint8_t>(height >> 8);
    } else if (pixels > 0 && int64_t{height - 1} * 320 + width > PageBytes) {
        return false;
    }
    size_t at = 128;
    int x = 0, y = 0;
    while (y < height && at < size) {
        int count = 1;
        uint8_t b = file[at++];
        if ((b & 0xC0) == 0xC0) {
            if (at >= size) break;
            count = b & 0x3F;
            b = file[at++];
        }
        for (; count > 0 && y < height; --count) {
            if (x < width) page[block ? offset + 4 + int64_t{y} * width + x : int64_t{y} * 320 + x] = b;
            if (++x == line) {
                x = 0;
                ++y;
            }
        }
    }
    return true;
}

// A picture of up to 40 x 30 from the input's bytes, encoded the usual way with its palette.
void RoundTrip(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int width = 1 + data[0] % 40, height = 1 + data[1] % 30;
    // Kept from run to run, so a run allocates nothing once they have grown.
    static std::string file, pixels;
    file.assign(128, '\0');
    file[0] = 10;
    file[1] = 5;
    file[3] = 8;
    file[8] = static_cast<char>(width - 1);
    file[10] = static_cast<char>(height - 1);
    file[65] = 1;
    const int line = width + (width & 1);
    file[66] = static_cast<char>(line);
    pixels.clear();
    for (int i = 0; i < width * height; ++i) pixels.push_back(static_cast<char>(data[(2 + i) % size]));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < line; ++x) {
            uint8_t b = x < width ? static_cast<uint8_t>(pixels[y * width + x]) : 0;
            if ((b & 0xC0) == 0xC0) file.push_back(static_cast<char>(0xC1));
            file.push_back(static_cast<char>(b));
        }
    file.push_back(12);
    std::array<uint8_t, 768> rgb;
    for (int i = 0; i < 768; ++i) rgb[i] = data[(i * 7 + 1) % size];
    file.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    fuzz::SetFile("built.pcx", file);

    static auto page = std::make_unique<ScreenPage>();
    static fuzz::FuzzMachine machine;
    Palette palette{};
    fuzz::Check(LoadPcx(fuzz::InMemory(), machine, "built.pcx", page->data(), 0, palette, LoadFlags::Block | LoadFlags::ReturnPalette) ==
                    0,
                "a well-made picture is refused");
    fuzz::Check(ImageWidth(page->data()) == width && ImageHeight(page->data()) == height, "its size changed");
    fuzz::Check(std::memcmp(page->data() + 4, pixels.data(), pixels.size()) == 0, "its pixels changed");
    for (int i = 0; i < 768; ++i) fuzz::Check(palette[i] == rgb[i] / 4, "its palette changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint16_t flags = data[0] & 7;
    const uint16_t offset = static_cast<uint16_t>(data[1] | data[2] << 8);
    const uint8_t* file = data + 3;
    const size_t fileSize = size - 3;
    fuzz::SetFile("picture.pcx", file, fileSize);

    // Exactly a page each, so the address sanitizer sees any write past it.
    static auto page = std::make_unique<uint8_t[]>(PageBytes);
    static auto expected = std::make_unique<uint8_t[]>(PageBytes);
    std::fill(page.get(), page.get() + PageBytes, Sentinel);
    std::fill(expected.get(), expected.get() + PageBytes, Sentinel);
    static fuzz::FuzzMachine machine;
    machine.paletteWrites = 0;
    machine.lines = 0;
    Palette palette{};
    int16_t result = LoadPcx(fuzz::InMemory(), machine, "picture.pcx", page.get(), offset, palette, flags);
    fuzz::Check(result == 0 || result == -2 || result == -3 || result == PcxDoesNotFit, "unexpected result");

    const bool pcx = fileSize >= 2 && file[0] == 10 && file[1] == 5;
    fuzz::Check((result == -2) == (fileSize < 1 || file[0] != 10), "\"Not a PCX.\" for the wrong files");
    fuzz::Check((result == -3) == (fileSize >= 1 && file[0] == 10 && (fileSize < 2 || file[1] != 5)),
                "the version refused for the wrong files");
    if (pcx) {
        const bool fits = Reference(file, fileSize, flags, offset, expected.get());
        fuzz::Check((result == 0) == fits, "a picture refused that fits, or loaded that does not");
    }
    fuzz::Check(std::memcmp(page.get(), expected.get(), PageBytes) == 0,
                "the page differs from the plain decoding of the rules");
    const bool palettes = result == 0 && (flags & (LoadFlags::SetPalette | LoadFlags::ReturnPalette));
    fuzz::Check(machine.paletteWrites == ((result == 0 && (flags & LoadFlags::SetPalette)) ? 256 : 0),
                "display palette written without the flag, or in part");
    if (!palettes) {
        for (uint8_t b : palette) fuzz::Check(b == 0, "palette argument changed without a palette flag");
    } else {
        // The last 768 bytes of the file; what lies before its first byte reads as 0.
        for (int i = 0; i < 768; ++i) {
            const int64_t from = static_cast<int64_t>(fileSize) - 768 + i;
            const uint8_t byte = from < 0 ? 0 : file[from];
            const uint8_t want = (flags & LoadFlags::ReturnPalette) ? byte / 4 : byte;
            fuzz::Check(palette[i] == want, "the palette is not the file's last 768 bytes");
        }
    }

    RoundTrip(data, size);
    return 0;
}
