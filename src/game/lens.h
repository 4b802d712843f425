#pragma once
// The magnifying lens that drifts over the arena after a worm has run into its own body.
namespace zulan {

struct Game;

// Shows the lens for about 30 seconds from a random place; a running lens starts again.
void StartLens(Game& z);
// Draws the lens into the work page over what lies under it: a 51 x 51 square of the picture
// bent through the lens table of slot 5.
void DrawLens(Game& z);
// One move of the drifting lens, bouncing off the edges of the arena with a new random speed.
void MoveLens(Game& z);

}  // namespace zulan
