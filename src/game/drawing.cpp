#include "game/drawing.h"

#include <cstring>
#include <string_view>

#include "game/crashes.h"
#include "gfx/blits.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "game/game.h"

namespace zulan {

namespace {

constexpr uint8_t Shaded = TextStyle::Shaded;
constexpr uint8_t ShadedItalic = TextStyle::Shaded | TextStyle::Italic;

void Text(Game& z, std::string_view text, int16_t x, int16_t y, uint8_t colour, uint8_t style) {
    DrawText(z.gfx.clip, z.gfx.font, z.WorkPage.data(), text, x, y, colour, style);
}

// Four pixels at once, colour 0 letting the page show through: without a branch per pixel.
inline void PutFourOpaque(const uint8_t* in, uint8_t* out) {
    uint32_t v, o;
    std::memcpy(&v, in, 4);
    std::memcpy(&o, out, 4);
    uint32_t set = (((v & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | v) & 0x80808080u;
    uint32_t mask = (set >> 7) * 0xFFu;
    o = (o & ~mask) | (v & mask);
    std::memcpy(out, &o, 4);
}

}  // namespace

void DrawTile(Game& z, int worm, int tile, int x, int y) {
    const uint8_t* image = z.SheetPage.data() + TileOffset(worm, tile);
    const int px = CellPixels * x, py = CellPixels * y + ArenaTop;
    const ClipRect& clip = z.gfx.clip;
    // Hundreds of tiles a frame: one that lies wholly inside the clip needs no test per pixel.
    if (ImageWidth(image) == CellPixels && ImageHeight(image) == CellPixels && px >= clip.xMin &&
        px + CellPixels - 1 <= clip.xMax && py >= clip.yMin && py + CellPixels - 1 <= clip.yMax) {
        const uint8_t* in = image + ImageHeaderBytes;
        uint8_t* out = z.WorkPage.data() + py * ScreenWidth + px;
        for (int r = 0; r < CellPixels; ++r, in += CellPixels, out += ScreenWidth) {
            PutFourOpaque(in, out);
            out[4] = in[4] != 0 ? in[4] : out[4];
        }
        return;
    }
    PutImage(clip, z.WorkPage.data(), image, static_cast<int16_t>(px), static_cast<int16_t>(py), 0);
}

void DrawStatusTexts(Game& z) {
    // Left side worm 0, right side worm 1; a name is drawn whole, padding included, so every
    // name starts at the same place.
    static constexpr int16_t NumbersX[2] = {37, 286};
    static constexpr int16_t NameX[2] = {70, 200};
    for (int p = 0; p < 2; ++p) {
        const PlayerRecord& w = z.game.players[p];
        Text(z, NumberText(w.lives), NumbersX[p], 0, 219, ShadedItalic);
        Text(z, NumberText(w.score), NumbersX[p], 7, 219, ShadedItalic);
        Text(z, std::string_view(w.name.data(), w.name.size()), NameX[p], 0, 182, Shaded);
    }
}

void DrawFrameRate(Game& z, int16_t rate) { Text(z, NumberText(rate), 8, 192, 210, Shaded); }

void DrawSurvivalClocks(Game& z) {
    Text(z, SurvivalClock(z, 0), 70, 7, 202, ShadedItalic);
    Text(z, SurvivalClock(z, 1), 200, 7, 202, ShadedItalic);
}

}  // namespace zulan
