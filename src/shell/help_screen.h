#pragma once
// The help page: one full-screen picture with a palette of its own, rippling sideways while the
// waves run up it, until Esc or a click.
#include "gfx/wave_table.h"

namespace zulan {

struct Zulan;

void HelpScreen(Zulan& z);

// Entry i = floor(15 sin(i/51) cos(i/51 + tan(i/200))): the help page's own wave (-15..13).
void ComputeHelpWave(WaveTableEntries& wave);

// The steps of HelpScreen, for the screen itself, its tests and the benchmarks.
// Blanks the display and loads the page with its palette; false (nothing else changed) when the
// picture cannot be loaded.
bool OpenHelp(Zulan& z);
// One frame; false when Esc or a click leaves the page (nothing is drawn then).
bool HelpFrame(Zulan& z);
// The start-up wave, the reference palette and an empty sheet page again.
void CloseHelp(Zulan& z);

}  // namespace zulan
