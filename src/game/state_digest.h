#pragma once
// A digest of everything a game consists of (the worms, the arena, the items, the effects, the
// lens, the counters and settings), the keys as the keyboard handler holds them and the random
// generator: two runs with the same digest are, as far as the game can tell, in the same state.
#include <cstdint>

namespace zulan {

struct Game;

uint64_t GameStateDigest(const Game& z);

}  // namespace zulan
