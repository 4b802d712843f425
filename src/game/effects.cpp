#include "game/effects.h"

#include <cstdlib>

#include "game/game.h"
#include "game/lens.h"
#include "gfx/blits.h"
#include "platform/time_stamps.h"
#include "gfx/snow.h"
#include "platform/timer.h"

namespace zulan {

namespace {

constexpr int32_t TickUnits = 200;
constexpr int16_t AnimationPhases = 54;

// The effects work on the arena as it was drawn, rows 15..199, captured into the sheet page.
constexpr int16_t ArenaBottom = 199;

// The spin turns a step every 300 units and breathes between a zoom of about 80 and 210.
constexpr int32_t SpinStepUnits = 300;
constexpr int16_t ZoomHigh = 210, ZoomLow = 80, ZoomEven = 100;

// The puzzle cuts the arena into 6 x 4 pieces.
constexpr int PieceColumns = 6, PieceRows = 4;
constexpr int16_t PieceWidth = 53, PieceHeight = 46;

// The snow starts dense and thins out until its gap reaches 32,000; the speckles fall from
// column 4 of row 15 to the end of the page.
constexpr int32_t SnowDenseUntil = 20, SnowThinning = 50, SnowEnds = 32000;
constexpr uint16_t SnowFrom = 4804, SnowTo = 64000;
constexpr uint8_t SnowColours = 178;

bool Before(Game& z, int32_t t) { return z.platform.ReadTimeStamp() < t; }

// The 200-unit tick: the waves travel, the ready picture blinks, the grid stripes move, and the
// lens drifts on.
void AnimationTick(Game& z) {
    GameState& g = z.game;
    if (!(z.platform.ReadTimeStamp() > g.effectsTick.nextTick)) return;
    g.effectsTick.nextTick = TimeAfter(z.platform.ReadTimeStamp(), TickUnits);
    RotateWaveTable(g.WaveTable);
    g.AnimationPhase = static_cast<int16_t>((g.AnimationPhase + 1) % AnimationPhases);
    if (Before(z, g.lens.lensUntil)) MoveLens(z);
}

int16_t Sign(int16_t v) { return static_cast<int16_t>((v > 0) - (v < 0)); }

// One turn and one breath of the spin: steps of 3 above a zoom of 100, of 1 below it.
void SpinStep(Game& z, EffectSlot& e) {
    SpinState& spin = z.game.spin;
    if (!(e.param < z.platform.ReadTimeStamp())) return;
    e.param = TimeAfter(z.platform.ReadTimeStamp(), SpinStepUnits);
    spin.angleCount = static_cast<int16_t>(spin.angleCount + 1);
    spin.zoom = static_cast<int16_t>(spin.zoom + spin.zoomChange);
    if (spin.zoom > ZoomHigh || spin.zoom < ZoomLow) spin.zoomChange = static_cast<int16_t>(-spin.zoomChange);
    if (spin.zoom > ZoomEven && std::abs(spin.zoomChange) < 3)
        spin.zoomChange = static_cast<int16_t>(3 * Sign(spin.zoomChange));
    if (spin.zoom < ZoomEven && std::abs(spin.zoomChange) > 1) spin.zoomChange = Sign(spin.zoomChange);
}

// The first tile, row by row, to which the shuffle gave piece n; false when there is none.
template <typename Order>
bool TileOfPiece(const Order& order, int n, int& tc, int& tr) {
    for (tr = 0; tr < PieceRows; ++tr)
        for (tc = 0; tc < PieceColumns; ++tc)
            if (order[static_cast<size_t>(tc)][static_cast<size_t>(tr)] == n) return true;
    return false;
}

// Piece n of the captured arena goes to the tile that the shuffle gave it. The pieces are cut
// from the sheet page as a plain page, while the captured picture starts behind its 4-byte
// header: so each piece shows the arena 4 pixels further right, its first pixels coming from the
// end of the row above.
void DrawPuzzle(Game& z) {
    for (int n = 0; n < PieceColumns * PieceRows; ++n) {
        int tc = 0, tr = 0;
        if (!TileOfPiece(z.game.TileOrder, n, tc, tr)) continue;
        const int c = n % PieceColumns, r = n / PieceColumns;
        const auto x1 = static_cast<int16_t>(PieceWidth * c), y1 = static_cast<int16_t>(PieceHeight * r);
        CopyRect(z.gfx.clip, z.SheetPage.data(), z.WorkPage.data(), static_cast<int16_t>(PieceWidth * tc),
                 static_cast<int16_t>(PieceHeight * tr + ArenaTop), x1, y1, static_cast<int16_t>(x1 + PieceWidth),
                 static_cast<int16_t>(y1 + PieceHeight), 0);
    }
}

void DrawSnow(Game& z, EffectSlot& e) {
    if (e.param < SnowDenseUntil) ++e.param;
    else if (e.param < SnowEnds) e.param += SnowThinning;
    if (e.param < SnowEnds)
        ScatterSpeckles(z.platform.random, z.WorkPage.data(), SnowFrom, SnowTo, static_cast<uint16_t>(e.param),
                        SnowColours);
}

void DrawEffect(Game& z, EffectSlot& e) {
    uint8_t* work = z.WorkPage.data();
    const uint8_t* arena = z.SheetPage.data();
    const int16_t* wave = z.game.WaveTable.data();
    switch (e.kind) {
        case EffectKind::Wave:
            PutImageDisplaced(z.gfx.clip, work, arena, wave, WaveTableSize, 0, ArenaTop,
                              static_cast<int16_t>(e.mode & 3));
            break;
        case EffectKind::Spin:
            SpinStep(z, e);
            PutImageRotated(z.gfx.clip, work, arena, 0, ArenaTop, z.game.spin.angleCount, z.game.spin.zoom, 0);
            break;
        case EffectKind::Puzzle:
            z.game.GridLinesOn = 1;
            DrawPuzzle(z);
            break;
        case EffectKind::Snow:
            PutImageDisplaced(z.gfx.clip, work, arena, wave, WaveTableSize, 0, ArenaTop, 2);
            DrawSnow(z, e);
            break;
        default: break;
    }
}

}  // namespace

void DrawEffects(Game& z) {
    GameState& g = z.game;
    if (!g.spin.started) {
        g.spin.started = true;
        g.spin.zoomChange = 1;
        g.spin.zoom = 90;
    }
    // The first effect drawn clears the page: the arena is then seen only through the effects.
    bool clearPending = true;
    g.GridLinesOn = 0;
    if (Before(z, g.lens.lensUntil)) DrawLens(z);
    AnimationTick(z);
    for (int s = 3; s >= 0; --s) {
        EffectSlot& e = g.effects[static_cast<size_t>(s)];
        if (e.kind != EffectKind::Free) {
            if (e.until < z.platform.ReadTimeStamp()) {
                e.kind = EffectKind::Free;
            } else {
                // Each effect takes the picture that the ones before it left: they compound.
                CaptureImage(z.WorkPage.data(), z.SheetPage.data(), 0, ArenaTop, ScreenWidth - 1, ArenaBottom);
                if (clearPending) {
                    FillBytes(z.WorkPage.data(), 0, 0);
                    clearPending = false;
                }
                DrawEffect(z, e);
            }
        }
        // The lowest free slot is where the next effect item goes.
        if (e.kind == EffectKind::Free) g.freeEffectSlot = static_cast<int16_t>(s);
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
