#pragma once
// The magnifying lens that drifts over the arena after a worm has run into its own body.
namespace zulan {

struct Game;

// Shows the lens for about 30 seconds from a random place; a running lens starts again.
void StartLens(Game& z);

}  // namespace zulan
