#pragma once
// State of the scores, the message line and the screen effects every screen shares.
#include "services/high_scores.h"
#include "services/message_line.h"
#include "services/ripple.h"

#include <string>
#include <vector>

namespace zulan {

struct ServicesState {
    HighScoreTable scores;
    MessageLine messages;
    RippleState ripple;
    // Files the player's results or settings could not be saved to (said on standard error as
    // it happened): the run then ends as a failure, and a window tells the player before it closes.
    std::vector<std::string> savesFailed;
};

}  // namespace zulan
