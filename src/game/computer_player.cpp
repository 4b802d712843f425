#include "game/computer_player.h"

#include <algorithm>

#include "game/game.h"
#include "game/items.h"
#include "game/movement.h"
#include "platform/keyboard.h"
#include "platform/time_stamps.h"

namespace zulan {

namespace {

constexpr int16_t Never = 30000;
constexpr int32_t Unplayable = -1000000000;

// How each kind of computer player plays: how long it takes to react to what it sees, how far it
// looks ahead, how often it takes a wrong (but open) turn, and what it minds besides room.
struct Style {
    int16_t reactionFrames;  // at least this many frames after something moved
    int16_t reactionSpread;  // plus up to this many less one
    int16_t lookAhead;       // steps it follows the room in front of it
    int16_t slipsPerMille;   // wrong turns into open cells, per thousand decisions
    int16_t lapsesPerMille;  // moments it looks away for a step or two, per thousand of its steps
    bool mindsOther;         // keeps away from the other head and claims the room the other wants
    bool eatsShrink;         // takes the shrink item when it pays points
};

constexpr Style StyleOf(PlayerKind kind) {
    switch (kind) {
        case PlayerKind::Hard:
            return {0, 1, Never, 0, 0, true, true};
        case PlayerKind::Normal:
            return {1, 3, 8, 30, 10, false, true};
        case PlayerKind::Easy:
            return {3, 4, 2, 80, 30, false, false};
        default:
            return {0, 1, 1, 0, 0, false, false};
    }
}

int CellOf(int x, int y) { return x + ArenaColumns * y; }

int StepFrom(int cell, int direction) {
    int x = cell % ArenaColumns + DirectionStep[direction].column;
    int y = cell / ArenaColumns + DirectionStep[direction].row;
    if (x < 0) x += ArenaColumns;
    if (x >= ArenaColumns) x -= ArenaColumns;
    if (y < 0) y += ArenaRows;
    if (y >= ArenaRows) y -= ArenaRows;
    return CellOf(x, y);
}

bool Taken(const GameState& g, int cell) {
    return g.arena.cells[cell] != 0 || g.arena.cells[cell + ArenaLayerCells] != 0;
}

// Steps between two of the worm's moves as the frame loop keeps them.
int32_t Delay(const PlayerRecord& w) { return std::clamp<int32_t>(w.stepDelay, 100, 600); }

int32_t Growth(const PlayerRecord& w) { return std::max(0, w.targetLength - w.length); }

// The three ways a worm can go next: on, or a right-angle turn (never back).
std::array<int16_t, 3> Ways(int16_t direction) {
    const auto d = static_cast<int16_t>(direction & 6);
    return {d, static_cast<int16_t>((d + 2) % 8), static_cast<int16_t>((d + 6) % 8)};
}

// When each body cell will surely be gone, counted in the computer's own steps: a tail leaves
// its cell after the crash tests of a step, so a worm never may step on its own tail cell, and
// the other worm's body goes at the other worm's pace, with a step to spare.
void MarkFreeFrom(const GameState& g, int p, ComputerScratch& s) {
    s.freeFrom.fill(0);
    const PlayerRecord& me = g.players[p];
    for (int q = 0; q < 2; ++q) {
        const PlayerRecord& w = g.players[q];
        const uint16_t* layer = g.arena.cells.data() + ArenaLayerCells * q;
        const int32_t growth = Growth(w);
        // A worm held still by the stop item (its next step lies well beyond this worm's) keeps
        // its body where it is for as long as the look ahead goes.
        const bool held = q != p && TimeSince(w.lastStep, me.lastStep) > Delay(w);
        auto when = [&](int32_t segment) {
            if (held) return Never;
            int32_t t = q == p ? segment + 2 + growth
                               : ((segment + 1 + growth) * Delay(w) + Delay(me) - 1) / Delay(me) + 2;
            return static_cast<int16_t>(std::min<int32_t>(t, Never));
        };
        int cell = CellOf(w.tailX, w.tailY);
        const int head = CellOf(w.x, w.y);
        int32_t segment = 0;
        while (layer[cell] != 0 && segment < ArenaLayerCells) {
            s.freeFrom[cell] = std::max(s.freeFrom[cell], when(segment));
            cell = StepFrom(cell, layer[cell] & 7);
            ++segment;
            if (cell == head) break;
        }
        // The head's own cell becomes the newest body cell at the worm's next step. Cells the
        // walk did not reach (a worm cut in two) stay for as long as anything can.
        s.freeFrom[head] = std::max(s.freeFrom[head], when(segment));
        for (int c = 0; c < ArenaLayerCells; ++c)
            if (layer[c] != 0 && s.freeFrom[c] == 0) s.freeFrom[c] = Never;
    }
}

// Walks the room from the open cells of `starts` (each reached at step 1) as far as `depth` steps;
// each cell is reached at the first step at which it is free, and `blocked` never. Returns the
// number of cells reached.
int Flood(const ComputerScratch& free, std::array<int16_t, ArenaLayerCells>& reached,
          std::array<int16_t, ArenaLayerCells>& queue, const std::array<int, 3>& starts, int depth, int blocked) {
    reached.fill(-1);
    int head = 0, tail = 0;
    for (int start : starts) {
        if (start < 0 || start == blocked || free.freeFrom[start] > 1 || reached[start] != -1) continue;
        reached[start] = 1;
        queue[tail++] = static_cast<int16_t>(start);
    }
    while (head < tail) {
        const int cell = queue[head++];
        const int16_t t = reached[cell];
        if (t >= depth) continue;
        for (int d = 0; d < 8; d += 2) {
            const int next = StepFrom(cell, d);
            if (reached[next] != -1 || next == blocked || free.freeFrom[next] > t + 1) continue;
            reached[next] = static_cast<int16_t>(t + 1);
            queue[tail++] = static_cast<int16_t>(next);
        }
    }
    return tail;
}

bool Helpful(const PlayerRecord& w, int16_t kind, const Style& style) {
    if (kind == ItemKind::Food) return true;
    return kind == ItemKind::Shrink && style.eatsShrink && w.targetLength <= 5;
}

bool Harmful(int16_t kind) { return kind == ItemKind::Stop || kind == ItemKind::Fast; }

// Worth of the nearest helpful item from the reached cells: more the sooner it is reached, less
// when the other worm gets there first.
int32_t ItemWorth(const GameState& g, int p, const Style& style, const ComputerScratch& s, bool rival) {
    int32_t best = 0;
    const PlayerRecord& me = g.players[p];
    const PlayerRecord& other = g.players[1 - p];
    for (int i = 0; i < ItemSlotsInPlay; ++i) {
        const ItemSlot& item = g.items[i];
        if (item.kind < 0 || !Helpful(me, item.kind, style)) continue;
        for (int k = 0; k < g.ItemCellWidth[item.kind] && item.x + k < ArenaColumns; ++k) {
            const int cell = CellOf(item.x + k, item.y);
            const int16_t t = s.mine[cell];
            if (t < 0) continue;
            int32_t worth = std::max(0, 900 - 12 * t);
            if (rival && s.theirs[cell] >= 0 &&
                static_cast<int32_t>(s.theirs[cell]) * Delay(other) < static_cast<int32_t>(t) * Delay(me))
                worth /= 3;
            best = std::max(best, worth);
        }
    }
    return best;
}

bool OnItem(const GameState& g, int cell, bool (*which)(int16_t)) {
    const int x = cell % ArenaColumns, y = cell / ArenaColumns;
    for (int i = 0; i < ItemSlotsInPlay; ++i) {
        const ItemSlot& item = g.items[i];
        if (item.kind >= 0 && item.y == y && x >= item.x && x < item.x + g.ItemCellWidth[item.kind] &&
            which(item.kind))
            return true;
    }
    return false;
}

// Turns only when the cell ahead is taken, else heads for the nearest food.
int16_t BaselineChoice(const GameState& g, int p) {
    const PlayerRecord& me = g.players[p];
    const int head = CellOf(me.x, me.y);
    const auto ways = Ways(me.direction);
    int16_t want = -1;
    int bestDistance = 1 << 20;
    for (int i = 0; i < ItemSlotsInPlay; ++i) {
        const ItemSlot& item = g.items[i];
        if (item.kind != ItemKind::Food) continue;
        int dx = item.x - me.x, dy = item.y - me.y;
        if (dx > ArenaColumns / 2) dx -= ArenaColumns;
        if (dx < -ArenaColumns / 2) dx += ArenaColumns;
        if (dy > ArenaRows / 2) dy -= ArenaRows;
        if (dy < -ArenaRows / 2) dy += ArenaRows;
        const int distance = std::abs(dx) + std::abs(dy);
        if (distance >= bestDistance) continue;
        bestDistance = distance;
        // The way along the longer gap first; a way back is not one.
        std::array<int16_t, 2> order{-1, -1};
        const int16_t across = dx == 0 ? -1 : (dx > 0 ? 2 : 6), along = dy == 0 ? -1 : (dy > 0 ? 0 : 4);
        order = std::abs(dx) >= std::abs(dy) ? std::array<int16_t, 2>{across, along}
                                             : std::array<int16_t, 2>{along, across};
        want = -1;
        for (int16_t d : order) {
            if (d >= 0 && d != ((me.direction + 4) & 7)) {
                want = d;
                break;
            }
        }
    }
    if (!Taken(g, StepFrom(head, ways[0]))) {
        if (want >= 0 && !Taken(g, StepFrom(head, want))) return want;
        return ways[0];
    }
    if (want >= 0 && want != ways[0] && !Taken(g, StepFrom(head, want))) return want;
    for (int i = 1; i < 3; ++i)
        if (!Taken(g, StepFrom(head, ways[i]))) return ways[i];
    return ways[0];
}

// Frames before it acts on what it saw; now and then, after a step of its own, it looks away for
// longer and keeps on as it was going meanwhile.
int16_t ReactionFrames(PlayerKind kind, ComputerRandom& random, bool ownStep) {
    const Style style = StyleOf(kind);
    int frames = style.reactionFrames + static_cast<int>(random.Below(static_cast<uint32_t>(style.reactionSpread)));
    if (ownStep && style.lapsesPerMille > 0 && random.Below(1000) < static_cast<uint32_t>(style.lapsesPerMille))
        frames += 6 + static_cast<int>(random.Below(7));
    return static_cast<int16_t>(frames);
}

// The key (0 up, 1 left, 2 down, 3 right) that asks for a direction.
int KeyFor(int16_t direction) { return ((direction + 4) & 7) / 2; }

}  // namespace

const char* PlayerKindText(PlayerKind kind) {
    switch (kind) {
        case PlayerKind::Easy:
            return "Computer (easy)";
        case PlayerKind::Normal:
            return "Computer (normal)";
        case PlayerKind::Hard:
            return "Computer (hard)";
        case PlayerKind::Baseline:
            return "Computer (plain)";
        default:
            return "Human";
    }
}

uint32_t ComputerRandom::Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int16_t ChooseDirection(const GameState& g, int p, PlayerKind kind, ComputerScratch& s, ComputerRandom& random) {
    if (kind == PlayerKind::Baseline) return BaselineChoice(g, p);
    const Style style = StyleOf(kind);
    const PlayerRecord& me = g.players[p];
    const PlayerRecord& other = g.players[1 - p];
    const int head = CellOf(me.x, me.y);
    const int otherHead = CellOf(other.x, other.y);
    const auto ways = Ways(me.direction);

    MarkFreeFrom(g, p, s);
    // Where the other worm can be after its next step.
    std::array<int, 3> otherNext{-1, -1, -1};
    if (style.mindsOther) {
        size_t count = 0;
        for (int16_t d : Ways(other.direction)) {
            const int cell = StepFrom(otherHead, d);
            if (!Taken(g, cell) && cell != head) otherNext[count++] = cell;
        }
    }

    // Enough room: twice the body and then some. More than that is not better in itself.
    auto enoughFor = [](const PlayerRecord& w) {
        return std::max<int32_t>(40, 2 * std::max<int32_t>(w.length, w.targetLength) + 30);
    };
    const int32_t enough = enoughFor(me), otherEnough = enoughFor(other);
    std::array<int32_t, 3> score{};
    std::array<bool, 3> open{};
    for (size_t i = 0; i < ways.size(); ++i) {
        const int next = StepFrom(head, ways[i]);
        open[i] = !Taken(g, next);
        if (!open[i]) {
            score[i] = Unplayable;
            continue;
        }
        const int room = Flood(s, s.mine, s.queue, {next, -1, -1}, style.lookAhead, -1);
        int32_t value = 1000 * std::min<int32_t>(room, enough);
        if (style.mindsOther) {
            // The other worm's room once this worm's head is in `next`, and the cells this worm
            // reaches before it: room taken from the other worm, and now and then all of it.
            const int otherRoom = Flood(s, s.theirs, s.queue, otherNext, Never, next);
            if (room >= enough) {
                int32_t claimed = 0;
                for (int c = 0; c < ArenaLayerCells; ++c) {
                    if (s.mine[c] < 0) continue;
                    if (s.theirs[c] < 0 || static_cast<int32_t>(s.mine[c]) * Delay(me) <
                                               static_cast<int32_t>(s.theirs[c]) * Delay(other))
                        ++claimed;
                }
                value += 4 * claimed + 700 * std::max<int32_t>(0, otherEnough - otherRoom);
            }
            // Where the other head may be next: whoever leaves that cell first crashes the other.
            for (int cell : otherNext)
                if (cell == next) value -= 1500;
            if (next == otherHead) value -= 4000;
        }
        value += ItemWorth(g, p, style, s, style.mindsOther);
        if (OnItem(g, next, Harmful)) value -= 700;
        // A little of its own taste among moves that are as good.
        value += static_cast<int32_t>(random.Below(3));
        score[i] = value;
    }

    // Now and then a player turns the wrong way, but never into something that is there to see.
    if (style.slipsPerMille > 0 && random.Below(1000) < static_cast<uint32_t>(style.slipsPerMille)) {
        std::array<int16_t, 3> openWays{};
        uint32_t count = 0;
        for (size_t i = 0; i < ways.size(); ++i)
            if (open[i]) openWays[count++] = ways[i];
        if (count > 0) return openWays[random.Below(count)];
    }
    size_t best = 0;
    for (size_t i = 1; i < ways.size(); ++i)
        if (score[i] > score[best]) best = i;
    return ways[best];
}

void BeginComputerRound(Game& z) {
    Computers& c = z.computers;
    if (!c.Any()) return;
    for (int p = 0; p < 2; ++p) {
        ComputerMind fresh;
        fresh.random.state = (static_cast<uint64_t>(z.platform.random.State()) << 1 | static_cast<uint64_t>(p)) ^
                             0xC0FFEE5EED5ull;
        c.mind[p] = fresh;
    }
}

void ComputerKeysDown(Game& z) {
    Computers& c = z.computers;
    if (!c.Any()) return;
    const GameState& g = z.game;
    for (int p = 0; p < 2; ++p) {
        const PlayerKind kind = c.kind[p];
        if (kind == PlayerKind::Human) continue;
        // While a player on another machine steers worm 2 the computer presses none of its keys
        // (it takes the worm again when they leave): a worm has one pair of hands.
        if (p == 1 && z.machine.RemotePlayerJoined()) continue;
        ComputerMind& m = c.mind[p];
        const PlayerRecord& me = g.players[p];
        const PlayerRecord& other = g.players[1 - p];
        const bool stepped = me.x != m.seenX || me.y != m.seenY;
        if (stepped || other.x != m.seenOtherX || other.y != m.seenOtherY) {
            m.seenX = me.x, m.seenY = me.y, m.seenOtherX = other.x, m.seenOtherY = other.y;
            if (!m.stale) {
                m.stale = true;
                m.wait = ReactionFrames(kind, m.random, stepped);
            }
        }
        // One turn between two steps: after a turn there is nothing to decide until the next step.
        if ((me.flags & WormFlags::Turned) || !m.stale) continue;
        if (m.wait > 0) {
            --m.wait;
            continue;
        }
        m.stale = false;
        if (c.observer) c.observer->Deciding(p);
        const int16_t direction = ChooseDirection(g, p, kind, c.scratch, m.random);
        if (c.observer) c.observer->Decided(p);
        if (direction == me.direction) continue;
        const int16_t code = g.settings.keys[ControlKeysPerWorm * p + KeyFor(direction)];
        if (code <= 0 || code >= 128) continue;
        z.platform.keyboard.ProcessScanByte(static_cast<uint8_t>(code));
        m.pressedCode = code;
    }
}

void ComputerKeysUp(Game& z) {
    Computers& c = z.computers;
    if (!c.Any()) return;
    for (ComputerMind& m : c.mind) {
        if (m.pressedCode < 0) continue;
        z.platform.keyboard.ProcessScanByte(static_cast<uint8_t>(m.pressedCode | 0x80));
        m.pressedCode = -1;
    }
}

}  // namespace zulan
