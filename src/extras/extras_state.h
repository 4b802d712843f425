#pragma once
// State of the scores, the message line and the screen effects of the extras.
#include "extras/high_scores.h"
#include "extras/message_line.h"
#include "extras/ripple.h"

namespace zulan {

struct ExtrasState {
    HighScoreTable scores;
    MessageLine messages;
    RippleState ripple;
};

}  // namespace zulan
