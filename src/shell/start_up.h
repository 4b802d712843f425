#pragma once
// What start-up computes that other screens compute again.
#include <array>
#include <cstdint>
#include <string>

#include "files/places.h"
#include "game/state.h"
#include "platform/machine.h"

namespace zulan {

// Entry i = floor(35 sin(i/51) cos(i/51)): the gentle wave of the wavy screens (-18..17).
void ComputeStartUpWave(std::array<int16_t, WaveTableSize>& wave);

// True when the command line holds "-MORE" anywhere, in any letter case.
bool MoreSwitch(const std::string& commandLine);

// One line, on the text screen and on standard error, that names the archive, the member and
// what is wrong: why the resource does not open, or else `what` (what its loader found wrong).
// A missing archive is named with the places it was looked for.
void ReportResourceProblem(const Places& places, Machine& machine, const std::string& resource,
                           const std::string& what);

// The lens table: a word that is not used, the side n and n x n words of offsets, which go to
// `page` from byte 0.
struct LensLoad {
    int32_t opened = 0;   // OpenResource's result: the table's position, or why it did not open
    std::string problem;  // what is wrong with a table that opened; empty when it loaded
    bool Opened() const { return opened > 1; }
};
LensLoad ReadLensTable(const Places& places, const std::string& resource, uint8_t* page, int16_t& side);

}  // namespace zulan
