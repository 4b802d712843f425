#include "game/drawing.h"

#include <string_view>

#include "game/crashes.h"
#include "gfx/blits.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "zulan.h"

namespace zulan {

namespace {

constexpr uint8_t Shaded = TextStyle::Shaded;
constexpr uint8_t ShadedItalic = TextStyle::Shaded | TextStyle::Italic;

void Text(Zulan& z, std::string_view text, int16_t x, int16_t y, uint8_t colour, uint8_t style) {
    DrawText(z.gfx.clip, z.gfx.font, z.WorkPage.data(), text, x, y, colour, style);
}

}  // namespace

void DrawTile(Zulan& z, int worm, int tile, int x, int y) {
    PutImage(z.gfx.clip, z.WorkPage.data(), z.SheetPage.data() + TileOffset(worm, tile),
             static_cast<int16_t>(CellPixels * x), static_cast<int16_t>(CellPixels * y + ArenaTop), 0);
}

void DrawStatusTexts(Zulan& z) {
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

void DrawFrameRate(Zulan& z, int16_t rate) { Text(z, NumberText(rate), 8, 192, 210, Shaded); }

void DrawSurvivalClocks(Zulan& z) {
    Text(z, SurvivalClock(z, 0), 70, 7, 202, ShadedItalic);
    Text(z, SurvivalClock(z, 1), 200, 7, 202, ShadedItalic);
}

}  // namespace zulan
