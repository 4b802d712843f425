#pragma once
// The "NEW GAME" setup screen and the rounds of a game, up to the high scores.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "services/high_scores.h"

namespace zulan {

struct Game;

void NewGame(Game& z);
// Both players' results of the game just played, as the high-score table takes them.
GameResults ResultsOf(const Game& z);

// The steps of NewGame, for the screen itself and its tests.

// What the setup screen keeps from frame to frame.
struct NewGameSetup {
    int16_t focus = 0;        // the focused field, 0..11
    std::string livesText;    // up to 2 characters of digits and blanks
    std::string extraText;    // field 11: typed, but nothing reads it
    std::array<int16_t, 4> cursor{};  // worm 0's name, worm 1's name, the extra text, the lives
    int16_t startHit = 0;     // the pointer over the start button; stays 0 without a mouse
};

enum class SetupChoice { Stay, Start, Menu };

// Lives 9, the worms' colours on the screen, the keys cleared.
void EnterSetup(Game& z, NewGameSetup& s);
// One frame of the screen: keys and mouse, drawing, presenting.
SetupChoice SetupFrame(Game& z, NewGameSetup& s);
// The value of the lives field: its digits, blanks ignored; 0 when it has none.
int16_t LivesFromText(const std::string& text);
// Lives, scores, clocks, lens, effects and items for a new game, with the first item placed.
void StartGame(Game& z, int16_t lives);
// Plays rounds while both worms have lives and no round ended with Esc; the first is always
// played. Returns how many were played.
int PlayRounds(Game& z, const std::function<int16_t(Game&)>& round);

}  // namespace zulan
