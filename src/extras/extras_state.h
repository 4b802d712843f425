#pragma once
// State of the scores, the message line and the screen effects of the extras.
#include "extras/high_scores.h"

namespace zulan {

struct ExtrasState {
    HighScoreTable scores;
};

}  // namespace zulan
