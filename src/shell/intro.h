#pragma once
// The title sequence after start-up: "Kelvaro", "Presents:" and "ZULAN" condense out of a glow in
// a band across the middle of the screen; then the band is squeezed into a line while a wipe of
// crossing lines grows, which the menu later shrinks away. Any key skips to that ending.
#include <array>
#include <cstdint>

namespace zulan {

struct Zulan;

inline constexpr std::array<const char*, 3> IntroWords = {"Kelvaro", "Presents:", "ZULAN"};
// Each word condenses from this many smoothing passes down to 2.
constexpr int16_t IntroFirstPasses = 40;

// Only when the options ask for it; otherwise nothing is drawn.
void Intro(Zulan& z);

// The steps of Intro, for the sequence itself, its tests and the benchmarks.
// The glow palette: greens, then cyans, paling to white from 192 on.
void SetIntroPalette(Zulan& z);
// One step of word t (0..2) smoothed with `passes` passes, shown in rows 80..159 of the display.
void IntroWordStep(Zulan& z, int t, int16_t passes);
// How long a step with `passes` passes lasts at least, in timer units.
constexpr int32_t IntroStepUnits(int16_t passes) { return 300 + 4 * (IntroFirstPasses - passes); }
// The pause, the squeeze with the growing wipe, and the reference palette again.
void IntroEnding(Zulan& z);

}  // namespace zulan
