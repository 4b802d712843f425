#pragma once
// How the worms move: heads turn on their control keys and step one cell when their delay has
// passed, laying a body cell behind them; tails follow along the directions in those cells.
#include <cstdint>

namespace zulan {

struct Game;

// Reads the four control keys of both worms; at most one turn is taken between two steps.
void SteerWorms(Game& z);
// Each worm whose step delay has passed moves its head one cell.
void StepWorms(Game& z);
// Moves the point one step in `direction`; the arena wraps at its edges (or, with the
// out-of-arena option, the program ends).
void StepCell(Game& z, int16_t& x, int16_t& y, int16_t direction);
// which 0 or 1, or <= -1 for both (worm 0 first). count 0: the tail follows a step (or the worm
// grows) and the tail piece is drawn; count > 0: count + 1 cells are cut off the tail at once.
void AdvanceTails(Game& z, int16_t which, int16_t count);

// Control keys of worm p: keys[6p + k] for k = 0 up, 1 left, 2 down, 3 right.
constexpr int ControlKeysPerWorm = 6;

}  // namespace zulan
