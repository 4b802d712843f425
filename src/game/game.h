#pragma once
// The game's view of the program: the shared services and the state of a game.
#include "services/services.h"
#include "game/computer_player.h"
#include "game/state.h"

namespace zulan {

struct Game : Services {
    explicit Game(Machine& m) : Services(m) {}
    GameState game;
    // Who steers each worm, and what the computer players keep between frames.
    Computers computers;
};

}  // namespace zulan
