#pragma once
// One pass of a round's frame loop: everything a frame does, from the cleared page to the
// picture on the display.
#include <cstdint>
#include <string>

#include "game/crashes.h"

namespace zulan {

struct Game;

struct FrameRate {
    int16_t frames = 0;  // counted in the current second
    int16_t shown = 0;   // counted in the last full second
    float lastSecond = 0;
};

// What one call of RunRound keeps from frame to frame.
struct RoundState {
    int32_t roundStart = 0;
    bool running = false;  // false during the ready phase
    RoundOutcome outcome;
    FrameRate rate;
};

// Notes the round start; the ready phase begins as a held period.
void BeginRound(Game& z, RoundState& round);
// One frame; afterwards round.outcome.quit tells whether the round is over.
void PlayFrame(Game& z, RoundState& round);

}  // namespace zulan
