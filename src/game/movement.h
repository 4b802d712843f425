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
// Each frame: the tails of both worms (worm 0 first), or of worm p, follow a step of their head
// (or hold while the worm grows), and each tail piece is drawn.
void FollowTails(Game& z);
void FollowTail(Game& z, int p);
// Cuts `cells` (at least 2) off the tail of worm p at once, drawing nothing; a tail cut by more
// than the body holds stops at the head.
void CutTail(Game& z, int p, int16_t cells);

// Control keys of worm p: keys[6p + k] for k = 0 up, 1 left, 2 down, 3 right.
constexpr int ControlKeysPerWorm = 6;

}  // namespace zulan
