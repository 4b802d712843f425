#pragma once
// One round of the game, frame by frame.
#include <cstdint>

namespace zulan {

struct Game;

// What RunRound gives back when the players ended the round with Esc (the key's character).
constexpr int16_t EscResult = 27;

// EscResult when the round was ended by Esc, else 0.
int16_t RunRound(Game& z);
// which 0 or 1 resets that worm; which <= -1 resets worm 0 and then worm 1.
void ResetWorms(Game& z, int16_t which);

}  // namespace zulan
