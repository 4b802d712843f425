#pragma once
// What start-up computes that other screens compute again.
#include <array>
#include <cstdint>
#include <string>

#include "game/state.h"

namespace zulan {

// Entry i = floor(35 sin(i/51) cos(i/51)): the gentle wave of the wavy screens (-18..17).
void ComputeStartUpWave(std::array<int16_t, WaveTableSize>& wave);

// True when the command line holds "-MORE" anywhere, in any letter case.
bool MoreSwitch(const std::string& commandLine);

}  // namespace zulan
