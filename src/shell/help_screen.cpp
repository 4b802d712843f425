#include "shell/help_screen.h"

#include <cmath>
#include <string>

#include "gfx/blits.h"
#include "gfx/page.h"
#include "gfx/palette_effects.h"
#include "gfx/pcx.h"
#include "files/archive.h"
#include "shell/start_up.h"
#include "shell/zulan.h"

namespace zulan {

void ComputeHelpWave(WaveTableEntries& wave) {
    for (int i = 0; i < WaveTableSize; ++i) {
        const double a = i / 51.0;
        wave[i] = static_cast<int16_t>(std::floor(15.0 * std::sin(a) * std::cos(a + std::tan(i / 200.0))));
    }
}

bool OpenHelp(Zulan& z) {
    FillBytes(z.machine.DisplayPage(), 0, 0);
    z.machine.FrameShown();
    Palette unused{};
    const std::string name = std::string("help0.pcx") + ArchiveSuffix;
    if (LoadPcx(z.places, z.machine, name, z.SheetPage.data(), 0, unused, LoadFlags::Block | LoadFlags::SetPalette) != 0)
        return false;
    ComputeHelpWave(z.game.WaveTable);
    return true;
}

bool HelpFrame(Zulan& z) {
    z.platform.mouse.PollMouse();
    uint8_t* work = z.WorkPage.data();
    FillBytes(work, 0, 0);
    // Only a new press leaves: Esc still held from the menu does not.
    if (z.platform.keyboard.KeyEvent(Key::Escape) == KeyPressed || z.platform.mouse.MouseLeftClick == 1) return false;
    // Every row slides sideways by its wave entry; one turn a frame makes the waves run up the page.
    PutImageDisplaced(z.gfx.clip, work, z.SheetPage.data(), z.game.WaveTable.data(), WaveTableSize, 0, 0, 0);
    RotateWaveTable(z.game.WaveTable);
    WaitRetrace(z.machine, 1);
    PresentFrame(z.machine, work);
    return true;
}

void CloseHelp(Zulan& z) {
    ComputeStartUpWave(z.game.WaveTable);
    RestorePalette(z.machine, z.shared.ReferencePalette);
    FillBytes(z.SheetPage.data(), 0, 0);
}

void HelpScreen(Zulan& z) {
    if (!OpenHelp(z)) return;
    while (HelpFrame(z)) {
    }
    CloseHelp(z);
}

}  // namespace zulan
