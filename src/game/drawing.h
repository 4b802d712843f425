#pragma once
// The arena drawn from the grid, tile by tile, and the texts of the status bar.
#include <cstdint>

namespace zulan {

struct Game;

// Worm tiles in the sheet page: 16 blocks of 5 x 5 pixels on a 30-byte pitch, worm 1's set
// behind worm 0's.
constexpr int TilePitch = 30;
constexpr int WormTileSetBytes = 240;
namespace Tile {
constexpr int Head = 0, Tail = 1, Vertical = 2, Horizontal = 3, FirstCorner = 4;
}

constexpr int TileOffset(int worm, int tile) { return WormTileSetBytes * worm + TilePitch * tile; }

// The tile that shows a body cell: straight pieces by their direction, corners by their code.
constexpr int TileForCell(uint16_t value) {
    if (value & 8) return Tile::FirstCorner + ((value >> 4) & 15) - 1;
    return Tile::Vertical + ((value >> 1) & 1);
}

// Tile `tile` of worm `worm` at arena cell (x, y) of the work page.
void DrawTile(Game& z, int worm, int tile, int x, int y);
// Lives, score and name of both worms over the status-bar strip.
void DrawStatusTexts(Game& z);
// The frames counted in the last full second, bottom left.
void DrawFrameRate(Game& z, int16_t rate);
// Both survival clocks in the status bar (they pay the minute bonus as they are read).
void DrawSurvivalClocks(Game& z);

}  // namespace zulan
