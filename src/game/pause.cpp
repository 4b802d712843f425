#include "game/pause.h"

#include <cmath>

#include "game/items.h"
#include "platform/time_stamps.h"
#include "gfx/font.h"
#include "gfx/stars.h"
#include "game/game.h"

namespace zulan {

namespace {

// Clocks, step times, effect ends and item times; not the lens, the message line, the star
// field or the effects' own timers.
void ShiftTimers(Game& z) {
    int32_t held = TimeSince(z.platform.ReadTimeStamp(), z.game.held.heldSince);
    for (PlayerRecord& w : z.game.players) {
        w.clockStart = TimeAfter(w.clockStart, held);
        w.lastStep = TimeAfter(w.lastStep, held);
    }
    for (EffectSlot& e : z.game.effects) e.until = TimeAfter(e.until, held);
    for (int i = 0; i < ItemSlotsInPlay; ++i) z.game.items[i].due = TimeAfter(z.game.items[i].due, held);
}

int16_t Nearest(float v) { return static_cast<int16_t>(std::nearbyint(v)); }

// Stars stream fast out of a centre that circles the middle of the screen.
void PauseScreen(Game& z) {
    for (;;) {
        float& angle = z.game.held.angle;
        angle += 0.01f;
        FillBytes(z.WorkPage.data(), 0, 0);
        int16_t cx = Nearest(std::sin(angle) * 100.0f + 160.0f);
        int16_t cy = Nearest(std::cos(angle) * 100.0f + 100.0f);
        DrawStars(z, StarSettings{100, cx, cy, 0}, 5);
        DrawText(z.gfx.clip, z.gfx.font, z.WorkPage.data(), "Game Paused", CentreText, 100, 192, TextStyle::Shaded);
        z.platform.DelayMs(50);
        PresentFrame(z.machine, z.WorkPage.data());
        // The key that ends the pause does not act in the game afterwards.
        if (z.platform.keyboard.AnyKeyDown()) {
            z.platform.keyboard.ClearKeys();
            return;
        }
    }
}

}  // namespace

void BeginHold(Game& z) { z.game.held.heldSince = z.platform.ReadTimeStamp(); }

void EndHold(Game& z) { ShiftTimers(z); }

void PauseGame(Game& z) {
    BeginHold(z);
    z.game.held.pauseShown = true;
    PauseScreen(z);
    z.game.held.pauseShown = false;
    EndHold(z);
}

}  // namespace zulan
