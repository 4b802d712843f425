#pragma once
// One round of the game, frame by frame.
#include <cstdint>

namespace zulan {

struct Game;

// 27 when the round was ended by Esc, else 0.
int16_t RunRound(Game& z);
// which 0 or 1 resets that worm; which <= -1 resets worm 0 and then worm 1.
void ResetWorms(Game& z, int16_t which);

}  // namespace zulan
