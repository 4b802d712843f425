#pragma once
// State of the scores, the message line and the screen effects every screen shares.
#include "services/high_scores.h"
#include "services/message_line.h"
#include "services/ripple.h"

namespace zulan {

struct ServicesState {
    HighScoreTable scores;
    MessageLine messages;
    RippleState ripple;
};

}  // namespace zulan
