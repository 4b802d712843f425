#pragma once
// The full-screen effects that items start, the lens, and the game's 200-unit animation tick.
namespace zulan {

struct Game;

// Once a frame after the arena is drawn, in the ready phase too.
void DrawEffects(Game& z);
// The striped lines on the puzzle's piece borders, drawn when a puzzle was shown this frame.
void DrawGridLines(Game& z);

}  // namespace zulan
