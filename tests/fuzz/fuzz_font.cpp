// The font loader on any file, then every text style drawn with what it installed, at the
// screen's edges and centred.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_file.h"
#include "gfx/font.h"
#include "support/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zulan;
    const std::string& path = fuzz::WriteScratch("font", data, size);
    TestMachine machine;
    InstalledFont font;
    std::string fontData;
    int16_t result = LoadFont(machine, font, fontData, path);
    if (result == 0 && size < static_cast<size_t>(FontGlyphBytes)) fuzz::Violated("short font installed");
    if (result != 0 && font.height != 0) fuzz::Violated("failed load installed a font");
    if (font.height > 8) fuzz::Violated("glyph taller than 8 rows");

    auto page = std::make_unique<uint8_t[]>(PageBytes);
    ClipRect clip;
    std::string text;
    for (int c = 1; c < 256; c += 17) text.push_back(static_cast<char>(c));
    const uint8_t styles[] = {0, 1, 2, 4, 8, 32, 47, 0xFF};
    const int16_t xs[] = {-5, 315, CentreText};
    const int16_t ys[] = {-7, 96, 199};
    for (uint8_t style : styles)
        for (int16_t x : xs)
            for (int16_t y : ys) DrawText(clip, font, page.get(), text, x, y, 200, style);
    TextWidth(font, text, 0xFF);
    return 0;
}
