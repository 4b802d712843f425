#pragma once
// Crashes, lives and scores: what a head on a body cell does, the bonus for a long worm, the
// survival clocks with their minute bonus, and the remarks the message line makes about crashes.
#include <cstdint>
#include <string>

#include "game/state.h"

namespace zulan {

struct Game;

// What the crash tests tell the frame loop about the round.
struct RoundOutcome {
    bool quit = false;       // the round ends after this frame
    int16_t result = 0;      // 27 when Esc ended it
    int16_t roundKills = 0;  // crashes into the other worm's body
};

// Remark groups of the language file's game messages.
namespace RemarkGroup {
constexpr int16_t OwnBody = 0;
}

// A worm longer than 140 cells is cut back to 4 and earns 200 points and a life.
void LengthBonus(Game& z, int p);
// Worm p's head against its own layer, then against the other worm's.
void CrashTests(Game& z, int p, RoundOutcome& round);
// "mm:ss" since the worm's clock start; pays 10 x m points in the first frame of each new minute.
std::string SurvivalClock(Game& z, int p);
// The next fraction in [0, 1) of the remarks' own generator.
float RandomFraction(RemarkGenerator& generator);
// A random remark of the group on the message line.
void PlayRemark(Game& z, int16_t group);

// The player's name without its padding blanks at the end (crash messages) or at both ends
// (item messages).
std::string NameWithoutTrailingBlanks(const PlayerRecord& player);
std::string TrimmedName(const PlayerRecord& player);

}  // namespace zulan
