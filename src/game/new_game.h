#pragma once
// The "NEW GAME" setup screen and the rounds of a game, up to the high scores.
namespace zulan {

struct Zulan;

void NewGame(Zulan& z);

}  // namespace zulan
