/*
 * Converts indexed pictures to PCX and BMP files in memory, and PCX files back to pictures.
 * EncodePcx packs each scan line through EncodeRun, and DecodePcx undoes this while dropping the
 * padding. Both encoders widen palette components with Expand6, and the decoder's division by 4
 * gives back the exact 6-bit value, so a PCX round trip keeps the palette.
 */
#include "picture.h"

namespace zpack {

namespace {

// A run byte has six bits for the count, so longer runs are split: 130 bytes of value 5 become FF
// 05, FF 05, C4 05. A single byte from 0xC0 up is written as C1 and the value, as it would
// otherwise read as a run.
void EncodeRun(Bytes& out, uint8_t value, int count) {
    while (count > 0) {
        int n = count > 63 ? 63 : count;
        // A lone byte below 0xC0 stands for itself; anything else needs a run byte.
        if (n == 1 && value < 0xC0) {
            out.push_back(value);
        } else {
            out.push_back(static_cast<uint8_t>(0xC0 | n));
            out.push_back(value);
        }
        count -= n;
    }
}

}  // namespace

Bytes EncodePcx(const Picture& picture, const Palette& palette) {
    if (picture.width < 1 || picture.height < 1 || picture.width > 0xFFFF || picture.height > 0xFFFF)
        Fail("a picture must be at least 1 x 1 pixels");
    // Rounded up to an even count: 51 pixels take 52 bytes.
    const int bytesPerLine = (picture.width + 1) & ~1;
    // Fields that are not set below stay zero, among them the left and top edges at 4 and 6.
    Bytes out(128, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;   // version 5: 256 colours with the palette at the end
    out[2] = 1;   // run-length encoded
    out[3] = 8;   // bits per pixel and plane
    auto word = [&](size_t at, int value) {
        out[at] = static_cast<uint8_t>(value & 0xFF);
        out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    // The header stores the last column and row, not the size; a width of 320 is written as 319.
    word(8, picture.width - 1);
    word(10, picture.height - 1);
    word(12, 72);
    word(14, 72);
    out[65] = 1;
    word(66, bytesPerLine);
    word(68, 1);  // colour palette
    word(70, 320);
    word(72, 200);
    // With an odd width the loop below leaves the last byte alone, so the padding stays 0.
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine), 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) line[x] = picture.At(x, y);
        // Runs are gathered within one line, so none crosses into the next.
        for (int x = 0; x < bytesPerLine;) {
            int run = 1;
            while (x + run < bytesPerLine && line[x + run] == line[x]) ++run;
            EncodeRun(out, line[x], run);
            x += run;
        }
    }
    out.push_back(0x0C);
    for (const Rgb& c : palette) {
        out.push_back(Expand6(c.r));
        out.push_back(Expand6(c.g));
        out.push_back(Expand6(c.b));
    }
    return out;
}

Picture DecodePcx(const Bytes& bytes, Palette* palette) {
    // The least size is the 128-byte header plus the palette of 768 bytes and its marker.
    if (bytes.size() < 128 + 769 || bytes[0] != 10 || bytes[1] != 5 || bytes[3] != 8 || bytes[65] != 1)
        Fail("not an 8-bit version 5 PCX picture");
    int width = GetWord(&bytes[8]) - GetWord(&bytes[4]) + 1;
    int height = GetWord(&bytes[10]) - GetWord(&bytes[6]) + 1;
    int bytesPerLine = GetWord(&bytes[66]);
    // The game's pictures are at most a screen; anything far larger is a broken header.
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || bytesPerLine < width)
        Fail("a PCX picture with a broken header");
    Picture picture(width, height);
    size_t at = 128;
    // Pixel data stop before the palette block, so colours cannot be taken for runs.
    const size_t end = bytes.size() - 769;
    int x = 0, y = 0;
    while (y < height && at < end) {
        uint8_t b = bytes[at++];
        int count = 1;
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            if (at >= end) break;
            b = bytes[at++];
        }
        // The position counts stored bytes, so a run may go on into the next line here. Bytes
        // between width and bytesPerLine are read but not kept.
        for (; count > 0 && y < height; --count) {
            if (x < width) picture.At(x, y) = b;
            if (++x == bytesPerLine) {
                x = 0;
                ++y;
            }
        }
    }
    if (y < height) Fail("a PCX picture whose pixel data end early");
    if (palette) {
        const uint8_t* p = &bytes[bytes.size() - 768];
        for (int i = 0; i < 256; ++i) (*palette)[i] = {uint8_t(p[3 * i] / 4), uint8_t(p[3 * i + 1] / 4), uint8_t(p[3 * i + 2] / 4)};
    }
    return picture;
}

Bytes EncodeBmp(const Picture& picture, const Palette& palette, int scale) {
    const int width = picture.width * scale;
    const int height = picture.height * scale;
    // BMP rows are padded to a multiple of 4 bytes: 50 pixels take 52.
    const int stride = (width + 3) & ~3;
    // File header, info header and 256 palette entries of 4 bytes, together 1078.
    const uint32_t pixelStart = 14 + 40 + 1024;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    PutLong(out, pixelStart + static_cast<uint32_t>(stride) * height);
    PutLong(out, 0);
    PutLong(out, pixelStart);
    PutLong(out, 40);
    PutLong(out, static_cast<uint32_t>(width));
    PutLong(out, static_cast<uint32_t>(height));
    PutWord(out, 1);
    PutWord(out, 8);
    PutLong(out, 0);
    PutLong(out, static_cast<uint32_t>(stride) * height);
    // Pixels per metre, about 72 dots per inch.
    PutLong(out, 2835);
    PutLong(out, 2835);
    PutLong(out, 256);
    PutLong(out, 0);
    for (const Rgb& c : palette) {
        // BMP keeps palette entries as blue, green, red and a zero byte.
        out.push_back(Expand6(c.b));
        out.push_back(Expand6(c.g));
        out.push_back(Expand6(c.r));
        out.push_back(0);
    }
    // A positive height means the bottom row comes first. The division by scale repeats each
    // source row and column scale times.
    for (int row = height - 1; row >= 0; --row) {
        int y = row / scale;
        for (int col = 0; col < stride; ++col) out.push_back(col < width ? picture.At(col / scale, y) : 0);
    }
    return out;
}

}  // namespace zpack
