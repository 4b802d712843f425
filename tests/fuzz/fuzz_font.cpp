// The font loader on any file, then every text style drawn with what it installed, at the
// screen's edges and centred.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "gfx/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    fuzz::SetFile("font", data, size);
    static fuzz::FuzzMachine machine;
    InstalledFont font;
    std::string fontData;
    int16_t result = LoadFont(fuzz::InMemory(), machine, font, fontData, "font");
    fuzz::Check(result == 0 || result == FontTooShort || result == FontNoHeight, "unexpected result");
    // A font that draws no text is refused by the loader, as start-up refuses it.
    fuzz::Check(result != 0 || font.height > 0, "a font of height 0 installed");
    fuzz::Check(result != FontNoHeight || (size > FontGlyphBytes + 256u && data[FontGlyphBytes + 256] == 0),
                "a font refused for its height");
    fuzz::Check(result != 0 || size >= static_cast<size_t>(FontGlyphBytes), "short font installed");
    fuzz::Check(result == 0 || font.height == 0, "failed load installed a font");
    fuzz::Check(result != 0 || fontData == fuzz::Bytes(data, size), "the font data are not the file");
    fuzz::Check(font.height <= 8, "glyph taller than 8 rows");

    static auto page = std::make_unique<uint8_t[]>(PageBytes);
    ClipRect clip;
    std::string text;
    for (int c = 1; c < 256; c += 17) text.push_back(static_cast<char>(c));
    // A few of the styles and places each run, chosen by the input, so that every one of them
    // meets every kind of font over the runs.
    const uint8_t styles[] = {0, 1, 2, 4, 8, 32, 47, 0xFF};
    const int16_t xs[] = {-5, 315, CentreText};
    const int16_t ys[] = {-7, 96, 199};
    for (size_t k = 0; k < 4; ++k) {
        const size_t pick = size + 7 * k + (size ? data[(k * 613) % size] : 0);
        DrawText(clip, font, page.get(), text, xs[pick % 3], ys[pick / 3 % 3], 200, styles[pick / 9 % 8]);
    }
    TextWidth(font, text, styles[size % 8]);
    return 0;
}
