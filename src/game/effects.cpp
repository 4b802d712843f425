#include "game/effects.h"

#include "platform/time_stamps.h"
#include "game/game.h"

namespace zulan {

namespace {

constexpr int32_t TickUnits = 200;
constexpr int16_t AnimationPhases = 54;

// The 200-unit tick: blinks the ready picture and cycles the puzzle's grid stripes.
void AnimationTick(Game& z) {
    GameState& g = z.game;
    if (!(z.platform.ReadTimeStamp() > g.effectsTick.nextTick)) return;
    g.effectsTick.nextTick = TimeAfter(z.platform.ReadTimeStamp(), TickUnits);
    g.AnimationPhase = static_cast<int16_t>((g.AnimationPhase + 1) % AnimationPhases);
}

// Draws the picture of one running effect over the arena. The wave, spin, puzzle and snow
// pictures are not drawn yet: until they are, a started effect only runs out its time.
void DrawEffect(Game&, EffectSlot&) {}

}  // namespace

void DrawEffects(Game& z) {
    GameState& g = z.game;
    if (!g.spin.started) {
        g.spin.started = true;
        g.spin.zoomChange = 1;
        g.spin.zoom = 90;
    }
    g.GridLinesOn = 0;
    AnimationTick(z);
    for (int s = 3; s >= 0; --s) {
        EffectSlot& e = g.effects[s];
        if (e.kind != 0) {
            if (e.until < z.platform.ReadTimeStamp())
                e.kind = 0;
            else
                DrawEffect(z, e);
        }
        // The lowest free slot is where the next effect item goes.
        if (e.kind == 0) g.freeEffectSlot = static_cast<int16_t>(s);
    }
}

void DrawGridLines(Game& z) {
    int a = z.game.AnimationPhase;
    for (int x = 0; x <= 319; x += 53)
        DrawLine(z.gfx.clip, z.WorkPage.data(), static_cast<int16_t>(x), 15, static_cast<int16_t>(x), 200,
                 static_cast<uint8_t>(a + 182), static_cast<uint8_t>(a + 198));
    for (int y = 15; y <= 319; y += 46)
        DrawLine(z.gfx.clip, z.WorkPage.data(), 0, static_cast<int16_t>(y), 320, static_cast<int16_t>(y),
                 static_cast<uint8_t>(a + 185), static_cast<uint8_t>(a + 200));
}

}  // namespace zulan
