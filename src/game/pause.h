#pragma once
// Held time: the ready phase of a round and the pause screen stop every game timer, by moving
// the timers forward afterwards by the time that was held.
#include <cstdint>

namespace zulan {

struct Game;

namespace HoldMode {
constexpr int16_t EndHold = 0;    // move the timers forward by the time held
constexpr int16_t BeginHold = 1;  // a held period begins now
constexpr int16_t Pause = 2;      // the pause screen until a key is pressed, then the shift
}  // namespace HoldMode

void PauseClock(Game& z, int16_t mode);

}  // namespace zulan
