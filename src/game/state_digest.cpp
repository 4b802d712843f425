/*
 * Reduces the state of a running game to one 64-bit number without changing the game. A single
 * Digest passes by reference through the helpers, which feed it the game records, then the keys,
 * and GameStateDigest adds the mouse, the random generator and any computer player before reading
 * the value. Fields are listed by hand, so a new one has no effect on the result until it is added
 * here.
 */
#include "game/state_digest.h"

#include "platform/digest.h"
#include "game/game.h"

namespace zulan {

namespace {

template <typename T, size_t N>
void AddAll(Digest& d, const std::array<T, N>& values) {
    for (const T& v : values) d.Add(v);
}

void AddPlayer(Digest& d, const PlayerRecord& w) {
    for (int16_t v : {w.x, w.y, w.direction, w.lastDirection, w.tailX, w.tailY, w.length, w.targetLength, w.lives,
                      w.score, w.kills, w.deaths, w.stepDelay, w.flags, w.colour})
        d.Add(v);
    d.Add(w.lastStep);
    d.Add(w.clockStart);
    AddAll(d, w.name);
}

void AddGame(Digest& d, const GameState& g) {
    for (const PlayerRecord& w : g.players) AddPlayer(d, w);
    // Both layers go in as one block: 2 x 2368 cells of 2 bytes, 9472 bytes with no padding
    // between them.
    d.AddBytes(g.arena.cells.data(), sizeof g.arena.cells);
    // Added field by field because the compiler may pad the record before the 32-bit due, and
    // padding bytes have no defined value.
    for (const ItemSlot& item : g.items) {
        d.Add(item.kind);
        d.Add(item.x);
        d.Add(item.y);
        d.Add(item.due);
    }
    for (const EffectSlot& e : g.effects) {
        d.Add(e.kind);
        d.Add(e.until);
        d.Add(e.param);
        d.Add(e.mode);
    }
    d.Add(g.freeEffectSlot);
    // A braced list in a range-for needs one element type, so the 16-bit lens fields are widened
    // to match lensUntil.
    for (int32_t v : {int32_t{g.lens.lensX}, int32_t{g.lens.lensY}, int32_t{g.lens.lensStepX},
                      int32_t{g.lens.lensStepY}, g.lens.lensUntil})
        d.Add(v);
    d.Add(g.AnimationPhase);
    d.Add(g.GridLinesOn);
    d.Add(g.FrameRateShown);
    AddAll(d, g.MinuteAwarded);
    d.Add(g.spin.angleCount);
    d.Add(g.spin.zoom);
    d.Add(g.spin.zoomChange);
    d.Add(g.spin.started);
    AddAll(d, g.settings.reserved);
    d.Add(g.settings.options);
    d.Add(g.settings.language);
    AddAll(d, g.settings.keys);
    d.Add(g.held.heldSince);
    // PauseScreen advances this angle every frame, so runs paused for different numbers of frames
    // digest different input here.
    d.Add(g.held.angle);
    d.Add(g.effectsTick.nextTick);
    d.Add(g.remarks.x);
}

void AddKeys(Digest& d, const KeyState& k) {
    d.AddBytes(k.pressed.data(), k.pressed.size());
    d.AddBytes(k.reported.data(), k.reported.size());
    d.Add(k.lights);
    d.Add(k.pauseIndex);
    d.Add(k.lockLatch);
    d.Add(k.installed);
}

}  // namespace

uint64_t GameStateDigest(const Game& z) {
    Digest d;
    AddGame(d, z.game);
    AddKeys(d, z.platform.keyboard.state);
    const Mouse& m = z.platform.mouse;
    for (int16_t v : {m.MousePresent, m.MouseX, m.MouseY, m.MouseButtons, m.MouseLeftClick, m.MouseRightClick,
                      m.MouseRelease})
        d.Add(v);
    d.Add(z.platform.random.State());
    d.Add(z.platform.random.Seeded());
    // A game with a computer player also holds its choices; a game of two people is digested as
    // it always was.
    const Computers& c = z.computers;
    if (c.Any()) {
        // Both worms are added once either is played by the computer, the human one included.
        for (int p = 0; p < 2; ++p) {
            d.Add(static_cast<uint8_t>(c.kind[p]));
            d.Add(c.mind[p].random.state);
        }
    }
    return d.Value();
}

}  // namespace zulan
