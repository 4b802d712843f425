#pragma once
// The high-score table "zulan.hi" and its screen.
#include <cstdint>

namespace zulan {

struct Zulan;

namespace HighScoreFlags {
constexpr int16_t Save = 1;          // write the table when the screen is left
constexpr int16_t EnterResults = 2;  // enter both players' results first
}  // namespace HighScoreFlags

void ShowHighScores(Zulan& z, int16_t& flags);
void SortHighScores(Zulan& z);

}  // namespace zulan
