#include "gfx/pcx.h"

#include <algorithm>
#include <cstring>
#include <array>

#include "files/archive.h"

namespace zulan {

namespace {

constexpr int PcxHeaderBytes = 128;
constexpr int PcxHeaderFieldBytes = 68;  // manufacturer .. bytes per line
constexpr int PcxPaletteBytes = 768;
constexpr uint8_t PcxManufacturer = 10;
constexpr uint8_t PcxVersion = 5;
// Pictures lose their rows from 199 on: the bottom row of the screen is never loaded.
constexpr int PcxMaxRows = 199;
constexpr int ReaderBufferBytes = 2000;
constexpr int EndOfResource = -4;

// Hands out the resource's bytes one at a time, reading the file 2,000 bytes at a go.
class ResourceReader {
public:
    ResourceReader(ResourceFile& file, int32_t first, int32_t end) : file_(file), next_(first), end_(end) {}

    int ReadResourceByte() {
        if (index_ == filled_) {
            int32_t count = std::min<int32_t>(ReaderBufferBytes, end_ - next_);
            if (count <= 0) return EndOfResource;
            size_t got = file_.ReadAt(next_, buffer_.data(), static_cast<size_t>(count));
            if (got == 0) return EndOfResource;
            next_ += static_cast<int32_t>(got);
            filled_ = static_cast<int>(got);
            index_ = 0;
        }
        return buffer_[index_++];
    }

private:
    ResourceFile& file_;
    int32_t next_;
    int32_t end_;
    std::array<uint8_t, ReaderBufferBytes> buffer_{};
    int index_ = 0;
    int filled_ = 0;
};

int16_t Fail(Machine& machine, const char* message, int16_t result) {
    machine.PrintText(message);
    machine.EndTextLine();
    return result;
}

// The width an image block's header gives for a picture `width` pixels wide: the header holds
// width x 8 in sixteen bits.
int ImageWidthOf(int width) { return static_cast<uint16_t>(width * 8) / 8; }

int HeaderWord(const uint8_t* header, int at) {
    return static_cast<int16_t>(static_cast<uint16_t>(header[at] | header[at + 1] << 8));
}

}  // namespace

int16_t LoadPcx(const Places& places, Machine& machine, const std::string& name, uint8_t* page, uint16_t offset,
                Palette& palette, uint16_t flags) {
    ResourceFile file;
    int32_t size = 0;
    int32_t first = OpenResource(places, name, file, size);
    if (first < 0) return static_cast<int16_t>(first);

    // A resource shorter than the header reads as zeros past its end.
    std::array<uint8_t, PcxHeaderFieldBytes> header{};
    file.ReadAt(first, header.data(), static_cast<size_t>(std::clamp(size, 0, PcxHeaderFieldBytes)));
    if (header[0] != PcxManufacturer) return Fail(machine, "Not a PCX.", -2);
    if (header[1] != PcxVersion) return Fail(machine, "This version of PCX is not supported", -3);

    const int width = HeaderWord(header.data(), 8) - HeaderWord(header.data(), 4) + 1;
    const int scanLine = header[65] * static_cast<uint16_t>(HeaderWord(header.data(), 66));
    const int height = std::min(HeaderWord(header.data(), 10) - HeaderWord(header.data(), 6) + 1, PcxMaxRows);
    const bool block = flags & LoadFlags::Block;

    // The sizes come from the file. Whatever they say is decoded as it comes, except a picture
    // that would reach past the end of the page: that is refused before anything is touched.
    const int64_t pixels = int64_t{std::max(width, 0)} * std::max(height, 0);
    if (block) {
        // The block's header must not claim more than the page holds either, or the blits that
        // draw it later would read past the page.
        const int64_t claimed = int64_t{ImageWidthOf(width)} * static_cast<uint16_t>(height);
        if (offset + ImageHeaderBytes + std::max(pixels, claimed) > PageBytes) return PcxDoesNotFit;
    } else if (pixels > 0 && int64_t{height - 1} * ScreenWidth + width > PageBytes) {
        return PcxDoesNotFit;
    }

    if (flags & (LoadFlags::SetPalette | LoadFlags::ReturnPalette)) {
        // The last 768 bytes of the resource; for a resource shorter than that the window starts
        // in front of it, and whatever lies before the file's first byte reads as 0.
        const int64_t from = int64_t{first} + size - PcxPaletteBytes;
        const int64_t missing = std::clamp<int64_t>(1 - from, 0, PcxPaletteBytes);
        std::fill(palette.begin(), palette.begin() + missing, uint8_t{0});
        file.ReadAt(static_cast<int32_t>(from + missing), palette.data() + missing,
                    static_cast<size_t>(PcxPaletteBytes - missing));
        for (int e = 0; e < 256; ++e) {
            uint8_t* rgb = &palette[e * 3];
            uint8_t r = rgb[0] / 4, g = rgb[1] / 4, b = rgb[2] / 4;
            if (flags & LoadFlags::SetPalette) machine.SetPaletteEntry(static_cast<uint8_t>(e), r, g, b);
            if (flags & LoadFlags::ReturnPalette) {
                rgb[0] = r;
                rgb[1] = g;
                rgb[2] = b;
            }
        }
    }

    uint8_t* row = page;
    int pitch = ScreenWidth;
    if (block) {
        SetImageSize(page + offset, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        row = page + offset + ImageHeaderBytes;
        pitch = width;
    }

    // Run-length decoding: scan lines of `scanLine` bytes, of which the first `width` are pixels;
    // a run may carry on into the next scan line.
    ResourceReader reader(file, first + PcxHeaderBytes, first + size);
    int x = 0, y = 0;
    // Data that end before the last row leave the rows decoded so far; a run cut short by the
    // end writes nothing more.
    while (y < height) {
        int b = reader.ReadResourceByte();
        if (b == EndOfResource) break;
        int count = 1;
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            b = reader.ReadResourceByte();
            if (b == EndOfResource) break;
        }
        // The run piece by piece, one scan line at a time: its pixels up to the width, the rest
        // of the scan line dropped.
        while (count > 0 && y < height) {
            const int n = scanLine > x ? std::min(count, scanLine - x) : count;
            if (x < width) std::memset(row + x, b, static_cast<size_t>(std::min(n, width - x)));
            x += n;
            count -= n;
            if (x == scanLine) {
                x = 0;
                ++y;
                row += pitch;
            }
        }
        // Past the width of a scan line that never ends (a length below 1) no pixel can land.
        if (scanLine < x && x >= width) break;
    }
    return 0;
}

}  // namespace zulan
