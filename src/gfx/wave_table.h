#pragma once
// The table of row displacements that makes the help page and the wave and snow effects ripple:
// turning it by one entry a tick makes their waves travel.
#include <array>
#include <cstdint>

namespace zulan {

constexpr int WaveTableSize = 321;
using WaveTableEntries = std::array<int16_t, WaveTableSize>;

// Entry k takes entry k + 1; entries 319 and 320 both take the old entry 0 (the old entry 320 is
// dropped), so the first 320 entries go round and come back after 320 turns.
inline void RotateWaveTable(WaveTableEntries& wave) {
    const int16_t first = wave[0];
    wave[WaveTableSize - 1] = first;
    for (int k = 1; k < WaveTableSize; ++k) wave[k - 1] = wave[k];
}

}  // namespace zulan
