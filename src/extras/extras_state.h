#pragma once
// State of the scores, the message line and the screen effects of the extras.
// (Filled in by the extras.)
namespace zulan {

struct ExtrasState {};

}  // namespace zulan
