/*
 * Moves the worms as two loosely coupled ends: StepWorms advances a head and writes its heading
 * into the cell it leaves, and AdvanceTail later reads that heading to know where the tail goes.
 * The Stepped flag carries the news of a step from head to tail, and the Turned flag limits
 * steering between steps. Each worm has its own layer of the arena grid, where 0 means an empty
 * cell.
 */
#include "game/movement.h"

#include <algorithm>

#include "game/drawing.h"
#include "game/game.h"
#include "game/round.h"
#include "platform/keyboard.h"
#include "platform/time_stamps.h"

namespace zulan {

namespace {

// Lives and score are kept. Worm 0 starts in columns 0 to 19 and worm 1 in 40 to 59, so they
// cannot start on the same cell.
void ResetWorm(Game& z, int p) {
    PlayerRecord& w = z.game.players[p];
    w.x = static_cast<int16_t>(40 * p + z.platform.Random(20));
    w.y = static_cast<int16_t>(z.platform.Random(35));
    w.direction = static_cast<int16_t>(2 * z.platform.Random(4));
    w.lastDirection = w.direction;
    w.lastStep = 0;
    w.stepDelay = 350;
    w.flags = 0;
    w.targetLength = 3;
    // Length 0 with a target of 3 lets the tail wait at the start cell for three steps; the fourth
    // step moves it.
    w.length = 0;
    w.tailX = w.x;
    w.tailY = w.y;
    auto layer = z.game.arena.cells.begin() + ArenaLayerCells * p;
    std::fill(layer, layer + ArenaLayerCells, uint16_t{0});
}

// Meant for single steps: a value past the edge goes to the opposite edge, however far past it is.
int16_t WrapColumn(int v) { return static_cast<int16_t>(v > ArenaColumns - 1 ? 0 : (v < 0 ? ArenaColumns - 1 : v)); }
int16_t WrapRow(int v) { return static_cast<int16_t>(v > ArenaRows - 1 ? 0 : (v < 0 ? ArenaRows - 1 : v)); }

}  // namespace

void ResetWorms(Game& z, int16_t which) {
    if (which <= -1) {
        ResetWorm(z, 0);
        ResetWorm(z, 1);
    } else if (which <= 1) {
        ResetWorm(z, which);
    }
}

void SteerWorms(Game& z) {
    for (int p = 0; p < 2; ++p) {
        PlayerRecord& w = z.game.players[p];
        for (int k = 0; k < 4; ++k) {
            int16_t e = z.platform.keyboard.KeyEvent(z.game.settings.keys[ControlKeysPerWorm * p + k]);
            // Key k asks for direction 2k + 4 and is refused while the worm heads the opposite way.
            if (e == KeyPressed && w.direction != 2 * k && !(w.flags & WormFlags::Turned)) {
                // Without this flag two quick keys could reverse a worm: heading 4, left gives 6,
                // and down would then be accepted as 0. Asking for the current direction uses up
                // the turn as well.
                w.flags = static_cast<int16_t>(w.flags | WormFlags::Turned);
                w.direction = static_cast<int16_t>((2 * k + 4) % 8);
            }
        }
    }
}

void StepWorms(Game& z) {
    for (int p = 0; p < 2; ++p) {
        PlayerRecord& w = z.game.players[p];
        int32_t now = z.platform.ReadTimeStamp();
        if (TimeSince(now, w.lastStep) < w.stepDelay) continue;
        w.flags = static_cast<int16_t>((w.flags | WormFlags::Stepped) & ~WormFlags::Turned);
        // A late step is not made up: the next one counts from this moment.
        w.lastStep = z.platform.ReadTimeStamp();
        int16_t ox = w.x, oy = w.y;
        int16_t x = w.x, y = w.y;
        StepCell(z, x, y, w.direction);
        w.x = x;
        w.y = y;
        int bits = 0;
        if (w.lastDirection != w.direction)
            bits = 16 * CornerTable[(w.lastDirection / 2) & 3][(w.direction / 2) & 3] + 8;
        // The low three bits hold the direction out of the cell, which the tail follows. The added
        // 16 keeps the cell nonzero even for direction 0: straight on in direction 2 gives 18, and
        // corner code 1 gives 42, from which TileForCell takes the 1 off again.
        z.game.arena.At(ox, oy, p) = static_cast<uint16_t>(w.direction + bits + 16);
        w.lastDirection = w.direction;
    }
}

void StepCell(Game& z, int16_t& x, int16_t& y, int16_t direction) {
    const Step& s = DirectionStep[direction & 7];
    int nx = x + s.column, ny = y + s.row;
    if (z.game.settings.options & Options::LeaveArenaEnds) {
        if (nx > ArenaColumns - 1 || nx < 0 || ny > ArenaRows - 1 || ny < 0) throw QuitRequest{};
        x = static_cast<int16_t>(nx);
        y = static_cast<int16_t>(ny);
        return;
    }
    x = WrapColumn(nx);
    y = WrapRow(ny);
}

namespace {

// count 0: the per-frame follow with its tail piece; count > 0: count + 1 cells cut at once.
void AdvanceTail(Game& z, int p, int16_t count) {
    PlayerRecord& w = z.game.players[p];
    int16_t tx = w.tailX, ty = w.tailY;
    for (int n = 0; n <= count; ++n) {
        tx = w.tailX;
        ty = w.tailY;
        bool stepped = w.flags & WormFlags::Stepped;
        if (w.length == w.targetLength || count != 0) {
            // Without a step of the head the tail must stay, or it would catch up with it.
            if (!stepped && count == 0) continue;
            w.flags = static_cast<int16_t>(w.flags & ~WormFlags::Stepped);
            uint16_t& cell = z.game.arena.At(tx, ty, p);
            // A worm shrunk by more than its body holds: the tail stops at the head instead of
            // wandering on through empty cells.
            if (cell == 0 && tx == w.x && ty == w.y) continue;
            // The heading has to be read before the cell is cleared.
            const Step& s = DirectionStep[cell & 7];
            cell = 0;
            w.tailX = WrapColumn(tx + s.column);
            w.tailY = WrapRow(ty + s.row);
        } else if (stepped) {
            // Clearing the flag makes one step count for one cell of growth, however many frames
            // pass before the next.
            w.flags = static_cast<int16_t>(w.flags & ~WormFlags::Stepped);
            w.length = static_cast<int16_t>(w.length + 1);
        }
    }
    // The tail piece goes where this frame's grid pass still saw the tail.
    if (count == 0) DrawTile(z, p, Tile::Tail, tx, ty);
}

}  // namespace

void FollowTails(Game& z) {
    for (int p = 0; p < 2; ++p) AdvanceTail(z, p, 0);
}

void FollowTail(Game& z, int p) { AdvanceTail(z, p, 0); }

// The length is left to the caller, as in TakeItem. One cell would give count 0, which means the
// ordinary follow, hence the minimum of 2.
void CutTail(Game& z, int p, int16_t cells) { AdvanceTail(z, p, static_cast<int16_t>(cells - 1)); }

}  // namespace zulan
