#pragma once
// The items in the arena: food and shrink in slot 0, slow, fast and stop in slot 1, the four
// screen effects in slot 2. They appear, vanish and are taken on their own timers.
#include <cstdint>

namespace zulan {

struct Game;

namespace ItemKind {
constexpr int16_t NotYetPlaced = -2, None = -1;
constexpr int16_t Food = 0, Shrink = 1, Slow = 2, Fast = 3, Stop = 4, Wave = 5, Spin = 6, Puzzle = 7, Snow = 8;
}  // namespace ItemKind

constexpr int ItemSlotsInPlay = 3;
// The nine item pictures lie 110 bytes apart in the sheet page.
constexpr int ItemPicturePitch = 110;
// Items count 4600 time units as a second.
constexpr int32_t ItemSecond = 4600;

// A new item for the slot, with its lifetime, on a free place.
void PlaceItem(Game& z, int slot);
// Once a frame: items vanish or appear, are drawn, and are taken by a head on one of their cells.
void UpdateItems(Game& z);
// A fresh shuffle of the puzzle's pieces.
void ShuffleTileOrder(Game& z);

}  // namespace zulan
