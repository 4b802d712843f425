#pragma once
// Held time: the ready phase of a round and the pause screen stop every game timer, by moving
// the timers forward afterwards by the time that was held.
#include <cstdint>

namespace zulan {

struct Game;

// A held period begins now.
void BeginHold(Game& z);
// Moves the game timers forward by the time held since BeginHold.
void EndHold(Game& z);
// The pause screen until a key is pressed, its time taken out of the timers afterwards.
void PauseGame(Game& z);

}  // namespace zulan
