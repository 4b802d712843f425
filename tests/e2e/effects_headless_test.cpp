// A game on the headless machine, from the real start-up on the built data through the intro and
// the main menu's "Play", in which the worms
// take the wave, spin, puzzle and snow items and the first worm then runs into its own body, so
// that the lens drifts over the arena.
//
// A pilot plays along: after every frame it looks at the game, keys the worms' next turns
// (steering the first worm onto the effect items, the second one out of harm's way), and asks
// for a shot when an effect is on the screen alone, and when the lens lies over a worm. The keys
// and shots it chose make a script; the program itself, run headless with the same seed and that
// script, must show the same frames.
//
// Each shot is checked against the worm tiles of its frame: where the effect moved a pixel, the
// shot shows the tile pixel that the effect's rule brings there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "game/drawing.h"
#include "game/items.h"
#include "game/new_game.h"
#include "gfx/blits.h"
#include "support/headless_machine.h"
#include "platform/time_stamps.h"
#include "shell/main_flow.h"
#include "shell/zulan.h"
#include "support/files.h"
#include "support/menu_path.h"
#include "support/program_run.h"
#include "support/screen_shot.h"

namespace zulan {
namespace {

using menupath::InTimeOrder;

using test::ScreenShot;

constexpr uint64_t ReturnAt = menupath::SetupScreenMs;  // the setup screen is up by then
// Rows from here down lie below the message line.
constexpr int CheckedFrom = 40;
// Frames an effect has run when it is shot.
constexpr uint64_t SettleFrames = 8;
// Tile pixels an effect or the lens must move before it is shot.
constexpr int ShotPixels = 120;
// The widest gap between speckles of a snow that is shot.
constexpr int32_t ThickSnow = 220;

// ---- The arena as a grid of cells, wrapping at its edges.

struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
};
Cell Ahead(Cell c, int direction) {
    const Step s = DirectionStep[static_cast<size_t>(direction)];
    return {(c.x + s.column + ArenaColumns) % ArenaColumns, (c.y + s.row + ArenaRows) % ArenaRows};
}
int Reverse(int direction) { return (direction + 4) % 8; }
int Clockwise(int direction) { return (direction + 6) % 8; }  // right, down, left, up
int CounterClockwise(int direction) { return (direction + 2) % 8; }
int Index(Cell c) { return c.x + ArenaColumns * c.y; }
bool InBody(const GameState& g, Cell c) { return g.arena.At(c.x, c.y, 0) != 0 || g.arena.At(c.x, c.y, 1) != 0; }

// ---- The worm tiles of a frame: what the frame drew before its effects, apart from the stars
// and the items (an item taken in the frame is already replaced in the state). Tail cells are
// left out: the tail piece may cover them.

ScreenPage StillArena(const GameState& g, const ScreenPage& tiles) {
    ScreenPage page{};
    const ClipRect clip;
    for (int p = 0; p < 2; ++p) {
        const PlayerRecord& w = g.players[static_cast<size_t>(p)];
        for (int y = 0; y < ArenaRows; ++y)
            for (int x = 0; x < ArenaColumns; ++x) {
                const uint16_t v = g.arena.At(x, y, p);
                if (v == 0 || (x == w.tailX && y == w.tailY)) continue;
                PutImage(clip, page.data(), tiles.data() + TileOffset(p, TileForCell(v)), static_cast<int16_t>(5 * x),
                         static_cast<int16_t>(5 * y + ArenaTop), 0);
            }
        PutImage(clip, page.data(), tiles.data() + TileOffset(p, Tile::Head), static_cast<int16_t>(5 * w.x),
                 static_cast<int16_t>(5 * w.y + ArenaTop), 0);
    }
    return page;
}

// Of the screen pixels whose source under an effect's rule is a tile pixel that the rule moved
// (the tile there differs from the one at the pixel itself): how many there are, and how many
// of them the shot shows in the source's colour.
struct Agreement {
    int moved = 0, shown = 0;
};

// The ready bar and picture of a round's start are drawn over the effects.
bool UnderReadyPicture(int x, int y) { return x >= 100 && x <= 220 && y >= 85 && y <= 125; }

template <typename Source>
Agreement Compare(const ScreenPage& still, const ScreenShot* shot, Source source) {
    Agreement a;
    for (int y = CheckedFrom; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (UnderReadyPicture(x, y)) continue;
            const int from = source(x, y);
            if (from < 0 || from >= PictureBytes) continue;
            const uint8_t p = still[static_cast<size_t>(from)];
            if (p == 0 || p == still[static_cast<size_t>(y * 320 + x)]) continue;
            ++a.moved;
            if (shot) a.shown += shot->At(x, y) == p;
        }
    return a;
}

int Table(const GameState& g, int i) { return i >= 0 && i < WaveTableSize ? g.WaveTable[static_cast<size_t>(i)] : 0; }
int ArenaPixel(int x, int y) { return x >= 0 && x < 320 && y >= ArenaTop && y < 200 ? y * 320 + x : -1; }

// The source of each screen pixel under each effect, with the state of the frame.
auto WaveRows(const GameState& g) {
    return [&g](int x, int y) { return ArenaPixel(x - Table(g, y), y); };
}
auto WaveColumns(const GameState& g) {
    return [&g](int x, int y) { return ArenaPixel(x, y - Table(g, x)); };
}
auto Spun(const GameState& g) {
    const int64_t zoom = g.spin.zoom;
    const int64_t a = CosTable[static_cast<uint8_t>(g.spin.angleCount + 64)] * 100 / zoom;
    const int64_t b = CosTable[static_cast<uint8_t>(g.spin.angleCount)] * 100 / zoom;
    const int64_t u0 = 256 * 160 - 160 * b + 92 * a, v0 = 256 * 92 - 92 * b - 160 * a;
    return [=](int x, int y) {
        const int64_t r = y - ArenaTop;
        const int64_t su = (u0 - r * a + x * b) >> 8, sv = (v0 + r * b + x * a) >> 8;
        return su >= 0 && su < 320 && sv >= 0 && sv < 185 ? static_cast<int>((sv + ArenaTop) * 320 + su) : -1;
    };
}
bool OnGridLine(int x, int y) { return x % 53 == 0 || (y - ArenaTop) % 46 == 0; }
auto Puzzled(const GameState& g) {
    return [&g](int x, int y) {
        const int tc = x / 53, tr = (y - ArenaTop) / 46;
        if (tc > 5 || tr > 3 || OnGridLine(x, y)) return -1;
        const int n = g.TileOrder[static_cast<size_t>(tc)][static_cast<size_t>(tr)];
        const int o = (46 * (n / 6) + (y - ArenaTop - 46 * tr)) * 320 + 53 * (n % 6) + (x - 53 * tc);
        // The pieces are cut 4 bytes early: the captured picture starts behind its header.
        return o < 4 ? -1 : o - 4 + ArenaTop * 320;
    };
}
auto Lensed(const LensState& lens, const std::array<uint16_t, 2500>& table) {
    const int lx = lens.lensX / 10, ly = lens.lensY / 10;
    return [=, &table](int x, int y) {
        const int c = x - lx, r = y - ly;
        if (c < 0 || c > 50 || r < 0 || r > 50 || 51 * r + c >= 2500) return -1;
        const int t = table[static_cast<size_t>(51 * r + c)];
        return t >= 51 * 51 ? -1 : (ly + t / 51) * 320 + lx + t % 51;
    };
}

// The snow's double wave moves each pixel forward: across by the table at its row, then down by
// twice the table at its new column. Counts the moved tile pixels the shot shows there.
Agreement Snowed(const GameState& g, const ScreenPage& still, const ScreenShot* shot) {
    Agreement a;
    for (int y = ArenaTop; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t p = still[static_cast<size_t>(y * 320 + x)];
            if (p == 0) continue;
            const int px = x + Table(g, y), py = y + 2 * Table(g, px);
            if (px < 0 || px >= 320 || py < CheckedFrom || py >= 200 || UnderReadyPicture(px, py)) continue;
            if (still[static_cast<size_t>(py * 320 + px)] == p) continue;
            ++a.moved;
            if (shot) a.shown += shot->At(px, py) == p;
        }
    return a;
}

// The 16 x 16 blocks of the arena below the message line that hold a pixel of a speckle colour
// no star has (the stars take 184..191), off the puzzle's grid lines: the snow falls everywhere,
// while the items that hold such colours cover a few blocks.
int SpeckledBlocks(const ScreenShot& shot) {
    int n = 0;
    for (int by = 0; by < 10; ++by)
        for (int bx = 0; bx < 20; ++bx) {
            bool speckled = false;
            for (int y = 40 + 16 * by; y < 56 + 16 * by && !speckled; ++y)
                for (int x = 16 * bx; x < 16 * bx + 16 && !speckled; ++x) {
                    if (OnGridLine(x, y)) continue;
                    const uint8_t c = shot.At(x, y);
                    speckled = (c >= 178 && c <= 183) || c == 192 || c == 193;
                }
            n += speckled;
        }
    return n;
}

// Grid pixels off their stripes: the lines at x = 0, 53, ... cycle through 18 colours from
// phase + 182 down the screen, those at y = 15, 61, ... through 17 from phase + 185 across it.
int GridMismatches(const GameState& g, const ScreenShot& shot) {
    const int a = g.AnimationPhase;
    int bad = 0;
    for (int x = 0; x < 320; x += 53)
        for (int y = CheckedFrom; y < 200; ++y)
            if ((y - ArenaTop) % 46 != 0 && !UnderReadyPicture(x, y))
                bad += shot.At(x, y) != a + 182 + (y - ArenaTop) % 18;
    for (int y = 61; y < 200; y += 46)
        for (int x = 0; x < 320; ++x)
            if (!UnderReadyPicture(x, y)) bad += shot.At(x, y) != a + 185 + x % 17;
    return bad;
}

// ---- What each shot shows.

struct Snapshot {
    std::string file;
    int16_t kind = 0;  // the effect shown; 0 for the lens
    GameState state;
    LensState lensDrawn;  // where the lens was drawn in that frame
    std::string takenBy;  // the name of the worm that took the effect's item
    // A shot at any ms from `from` to `to` shows a frame of this effect alone (or the lens alone).
    uint64_t from = 0, to = 0;
    bool spanOpen = true;
};

using LensTable = std::array<uint16_t, 2500>;

LensTable LensTableOf(Zulan& z) {
    ScreenPage words{};
    z.platform.store.LoadSlot(Slot::LensTable, words.data(), 0);
    LensTable table{};
    for (int k = 0; k < 2500; ++k) table[static_cast<size_t>(k)] = ReadWord(words.data() + 2 * k);
    return table;
}

// The tile pixels that the frame's effect (or the lens) moved, and how many of them the shot
// shows where the effect's rule puts them (none without a shot).
Agreement Agree(const Snapshot& s, const ScreenPage& still, const LensTable& lens, const ScreenShot* shot) {
    const GameState& g = s.state;
    switch (s.kind) {
        case EffectKind::Wave:
            for (const EffectSlot& e : g.effects)
                if (e.kind == EffectKind::Wave)
                    return e.mode == 0 ? Compare(still, shot, WaveRows(g)) : Compare(still, shot, WaveColumns(g));
            return {};
        case EffectKind::Spin: return Compare(still, shot, Spun(g));
        case EffectKind::Puzzle: return Compare(still, shot, Puzzled(g));
        case EffectKind::Snow: return Snowed(g, still, shot);
        default: return Compare(still, shot, Lensed(s.lensDrawn, lens));
    }
}

// ---- The pilot.

class Pilot {
public:
    enum class Phase { Collect, RunIntoItself, Lens, Done, GaveUp };

    Pilot(HeadlessMachine& machine, Zulan& z, std::string& script) : machine_(machine), z_(z), script_(script) {}

    void OnFrame() {
        const GameState& g = z_.game;
        ++frame_;
        if (started_) StretchSpans(g);
        // Until the game begins, the setup screen is up.
        if (g.players[0].lives <= 0 || phase_ == Phase::Done || phase_ == Phase::GaveUp) return;
        if (!started_) {
            started_ = true;
            z_.platform.store.LoadSlot(Slot::WormTiles, tiles_.data(), 0);
            lensTable_ = LensTableOf(z_);
            previous_ = g;
        }
        for (int s = 0; s < 4; ++s) {
            const int16_t kind = g.effects[static_cast<size_t>(s)].kind;
            if (kind != 0 && previous_.effects[static_cast<size_t>(s)].kind != kind) {
                since_[static_cast<size_t>(s)] = frame_;
                takenBy_[static_cast<size_t>(s)] = z_.services.messages.MessageArg1;
            }
        }
        // A crash the pilot did not mean ends the round: this seed is given up.
        if (g.players[1].deaths != 0 || (phase_ == Phase::Collect && g.players[0].deaths != 0)) {
            phase_ = Phase::GaveUp;
            AddLine(std::to_string(machine_.EarliestNewEventMs()) + " close");
            return;
        }
        switch (phase_) {
            case Phase::Collect: Collect(g); break;
            case Phase::RunIntoItself: RunIntoItself(g); break;
            case Phase::Lens: Lens(g); break;
            default: break;
        }
        AvoidWithSecondWorm(g);
        previous_ = g;
    }

    Phase phase() const { return phase_; }
    std::string Progress() const {
        std::string text = "phase " + std::to_string(static_cast<int>(phase_)) + ", shots of effects";
        for (int k = 1; k <= 4; ++k)
            if (shot_[static_cast<size_t>(k)]) text += " " + std::to_string(k);
        return text + ", deaths " + std::to_string(z_.game.players[0].deaths) + " and " +
               std::to_string(z_.game.players[1].deaths);
    }
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }

private:
    int BusySlots(const GameState& g) const {
        int n = 0;
        for (const EffectSlot& e : g.effects) n += e.kind != 0;
        return n;
    }
    // Whether the lens was surely drawn, or surely not, in the frame: the effects tick was at
    // most 200 units before the frame and the frame at most a little after the next one.
    bool LensSurelyOn(const GameState& g) const {
        return g.lens.lensUntil != 0 && TimeSince(g.lens.lensUntil, g.effectsTick.nextTick) > 400;
    }
    bool LensSurelyOff(const GameState& g) const {
        return g.lens.lensUntil == 0 || TimeSince(g.effectsTick.nextTick, g.lens.lensUntil) > 400;
    }

    void Collect(const GameState& g) {
        if (BusySlots(g) == 1 && LensSurelyOff(g) && Immediate())
            for (int s = 0; s < 4; ++s) {
                const EffectSlot& e = g.effects[static_cast<size_t>(s)];
                // (The snow while it is still thick.)
                const bool thick = e.kind != EffectKind::Snow || e.param <= ThickSnow;
                if (e.kind != 0 && !shot_[static_cast<size_t>(e.kind)] && thick &&
                    frame_ - since_[static_cast<size_t>(s)] >= SettleFrames && ShowsEnough(e.kind, g)) {
                    shot_[static_cast<size_t>(e.kind)] = true;
                    Shoot("effect" + std::to_string(e.kind) + ".bmp", e.kind, g);
                    snapshots_.back().takenBy = takenBy_[static_cast<size_t>(s)];
                }
            }
        if (shot_[1] && shot_[2] && shot_[3] && shot_[4]) {
            phase_ = Phase::RunIntoItself;
            deathsBefore_ = g.players[0].deaths;
            return;
        }
        // An effect not yet shown, and not running now: it is shot once it runs alone.
        const ItemSlot& item = g.items[2];
        bool wanted = item.kind >= ItemKind::Wave && !shot_[static_cast<size_t>(item.kind - 4)];
        for (const EffectSlot& e : g.effects) wanted = wanted && e.kind != item.kind - 4;
        // The snow thins out within a second: it is taken when it will be alone at once.
        if (item.kind == ItemKind::Snow) wanted = wanted && BusySlots(g) == 0;
        Steer(g, wanted ? ItemCells(g, item) : Food(g), wanted);
    }

    // Three turns the same way at three steps in a row bring the head back onto the cell behind
    // where it began. Each turn is keyed once the one before it has been stepped.
    void RunIntoItself(const GameState& g) {
        const PlayerRecord& w = g.players[0];
        if (w.deaths != deathsBefore_) {
            phase_ = Phase::Lens;
            return;
        }
        const bool stepped = w.direction == w.lastDirection && !(w.flags & WormFlags::Turned);
        if (turnsMade_ > 0) {
            if (stepped && w.direction == loopDirection_ && turnsMade_ < 3) {
                if (Turn(0, loopRotation_(loopDirection_))) {
                    loopDirection_ = loopRotation_(loopDirection_);
                    ++turnsMade_;
                    keyedAt_ = frame_;
                }
            } else if (frame_ - keyedAt_ > 40) {
                turnsMade_ = 0;  // a turn went astray: begin again
            }
            return;
        }
        if (BusySlots(g) != 0 || w.length < 4 || !stepped) {
            Steer(g, Food(g), false);
            return;
        }
        const Cell head{w.x, w.y};
        for (int (*rotate)(int) : {Clockwise, CounterClockwise}) {
            const int d1 = rotate(w.direction), d2 = rotate(d1);
            const Cell c1 = Ahead(head, d1), c2 = Ahead(c1, d2);
            if (Blocked(g, c1, false) || Blocked(g, c2, false)) continue;
            if (!Turn(0, d1)) return;
            loopRotation_ = rotate;
            loopDirection_ = d1;
            turnsMade_ = 1;
            keyedAt_ = frame_;
            return;
        }
        Steer(g, Food(g), false);
    }

    void Lens(const GameState& g) {
        const LensState drawn = previous_.lens;
        if (BusySlots(g) == 0 && LensSurelyOn(g) && LensSurelyOn(previous_) && Immediate()) {
            if (ShowsEnough(0, g)) {
                Shoot("lens.bmp", 0, g);
                phase_ = Phase::Done;
                AddLine(std::to_string(machine_.EarliestNewEventMs() + 1500) + " close");
                return;
            }
        }
        // Under the lens's middle.
        const int cx = std::clamp((drawn.lensX / 10 + 25) / 5, 0, ArenaColumns - 1);
        const int cy = std::clamp((drawn.lensY / 10 + 24 - ArenaTop) / 5, 0, ArenaRows - 1);
        Steer(g, {Cell{cx, cy}}, false);
    }

    // Enough of the worms lies where the effect moves it.
    bool ShowsEnough(int16_t kind, const GameState& g) const {
        Snapshot s;
        s.kind = kind;
        s.state = g;
        s.lensDrawn = previous_.lens;
        return Agree(s, StillArena(g, tiles_), lensTable_, nullptr).moved >= ShotPixels;
    }

    void Shoot(const std::string& file, int16_t kind, const GameState& g) {
        ASSERT_TRUE(Immediate());
        const uint64_t ms = machine_.EarliestNewEventMs();
        AddLine(std::to_string(ms) + " shot " + file);
        Snapshot& s = snapshots_.emplace_back();
        s.file = file;
        s.kind = kind;
        s.state = g;
        s.lensDrawn = previous_.lens;
        s.from = s.to = ms;
    }

    // The frames after a shot that still show its effect (or the lens) alone.
    bool ShowsAlone(int16_t kind, const GameState& g) const {
        if (kind == 0) return BusySlots(g) == 0 && LensSurelyOn(g);
        bool running = false;
        for (const EffectSlot& e : g.effects) running = running || e.kind == kind;
        return running && BusySlots(g) == 1 && LensSurelyOff(g);
    }
    void StretchSpans(const GameState& g) {
        for (Snapshot& s : snapshots_) {
            if (!s.spanOpen) continue;
            if (!ShowsAlone(s.kind, g)) s.spanOpen = false;
            else if (Immediate()) s.to = machine_.EarliestNewEventMs();
        }
    }

    void AddLine(const std::string& line) {
        std::vector<ScriptEvent> events;
        std::string error;
        ASSERT_TRUE(ParseScript(line + "\n", events, error)) << error;
        machine_.AddEvents(events);
        script_ += line + "\n";
    }

    // Whether an event added now is due already: it reaches the program with this frame's events,
    // before the next frame reads its keys or shows anything.
    bool Immediate() const { return machine_.EarliestNewEventMs() * 1000000ull <= machine_.VirtualNanos(); }

    // A tap of worm p's key for the direction, unless that key is still down from a tap or the
    // tap would come late.
    bool Turn(int p, int direction) {
        static const char* const names[2][8] = {{"Down", "", "Right", "", "Up", "", "Left", ""},
                                                {"S", "", "D", "", "W", "", "A", ""}};
        const uint64_t ms = machine_.EarliestNewEventMs();
        uint64_t& upAt = keyUpAt_[static_cast<size_t>(p)][static_cast<size_t>(direction)];
        if (ms < upAt || !Immediate()) return false;
        upAt = ms + 80;
        AddLine(std::to_string(ms) + " tap " + names[p][direction]);
        return true;
    }

    static std::vector<Cell> ItemCells(const GameState& g, const ItemSlot& item) {
        std::vector<Cell> cells;
        if (item.kind < 0) return cells;
        for (int i = 0; i < g.ItemCellWidth[static_cast<size_t>(item.kind)]; ++i) cells.push_back({item.x + i, item.y});
        return cells;
    }
    // Food while the worm is short; anywhere safe once it is long enough to show off the effects.
    std::vector<Cell> Food(const GameState& g) const {
        if (g.players[0].length >= 24) return {};
        return ItemCells(g, g.items[0]);
    }

    // Cells the first worm keeps out of: bodies, the second worm's head and the cells ahead of
    // it, the speed items, and the effect items unless it is heading for one.
    bool Blocked(const GameState& g, Cell c, bool effectWanted) const {
        if (InBody(g, c)) return true;
        const PlayerRecord& other = g.players[1];
        Cell ahead{other.x, other.y};
        for (int i = 0; i < 4; ++i, ahead = Ahead(ahead, other.direction))
            if (c == ahead) return true;
        for (int i = 1; i <= 2; ++i) {
            if (i == 2 && effectWanted) continue;
            for (const Cell& item : ItemCells(g, g.items[static_cast<size_t>(i)]))
                if (c == item) return true;
        }
        return false;
    }

    // The first worm takes the first step of a shortest way to a target; with none in reach, the
    // open step with the most room behind it.
    void Steer(const GameState& g, const std::vector<Cell>& targets, bool effectWanted) {
        const PlayerRecord& w = g.players[0];
        if (w.flags & WormFlags::Turned) return;
        const Cell head{w.x, w.y};
        std::array<int, ArenaLayerCells> firstStep;
        firstStep.fill(-1);
        std::deque<Cell> queue;
        for (int d = 0; d < 8; d += 2) {
            const Cell c = Ahead(head, d);
            if (d == Reverse(w.direction) || Blocked(g, c, effectWanted) ||
                firstStep[static_cast<size_t>(Index(c))] >= 0)
                continue;
            firstStep[static_cast<size_t>(Index(c))] = d;
            queue.push_back(c);
        }
        int room[8] = {};
        int best = -1;
        while (!queue.empty()) {
            const Cell c = queue.front();
            queue.pop_front();
            const int d = firstStep[static_cast<size_t>(Index(c))];
            ++room[d];
            if (best < 0 && std::find(targets.begin(), targets.end(), c) != targets.end()) best = d;
            for (int n = 0; n < 8; n += 2) {
                const Cell next = Ahead(c, n);
                if (next == head || firstStep[static_cast<size_t>(Index(next))] >= 0 || Blocked(g, next, effectWanted))
                    continue;
                firstStep[static_cast<size_t>(Index(next))] = d;
                queue.push_back(next);
            }
        }
        if (best < 0) {
            // Straight on while there is room there.
            best = w.direction;
            for (int d = 0; d < 8; d += 2)
                if (room[d] > room[best] + 20 || (room[best] == 0 && room[d] > 0)) best = d;
        }
        if (best != w.direction) Turn(0, best);
    }

    // The second worm runs straight on and turns aside from bodies, the first worm's head and
    // the speed and effect items two cells ahead: the effects are the first worm's to take.
    void AvoidWithSecondWorm(const GameState& g) {
        const PlayerRecord& w = g.players[1];
        if (w.flags & WormFlags::Turned) return;
        const PlayerRecord& first = g.players[0];
        const Cell firstHead{first.x, first.y};
        auto free = [&](Cell c) {
            if (InBody(g, c) || c == firstHead || c == Ahead(firstHead, first.direction)) return false;
            for (int i = 1; i <= 2; ++i)
                for (const Cell& item : ItemCells(g, g.items[static_cast<size_t>(i)]))
                    if (c == item) return false;
            return true;
        };
        auto clear = [&](int d) {
            const Cell one = Ahead({w.x, w.y}, d);
            return free(one) && free(Ahead(one, d));
        };
        if (clear(w.direction)) return;
        for (int d : {CounterClockwise(w.direction), Clockwise(w.direction)})
            if (clear(d)) {
                Turn(1, d);
                return;
            }
    }

    HeadlessMachine& machine_;
    Zulan& z_;
    std::string& script_;
    Phase phase_ = Phase::Collect;
    bool started_ = false;
    uint64_t frame_ = 0;
    std::array<uint64_t, 4> since_{};
    std::array<std::string, 4> takenBy_;
    std::array<bool, 5> shot_{};
    int16_t deathsBefore_ = 0;
    int turnsMade_ = 0;
    int (*loopRotation_)(int) = Clockwise;
    int loopDirection_ = 0;
    uint64_t keyedAt_ = 0;
    GameState previous_;
    ScreenPage tiles_{};
    LensTable lensTable_{};
    std::array<std::array<uint64_t, 8>, 2> keyUpAt_{};
    std::vector<Snapshot> snapshots_;
};

class EffectsRound : public ::testing::Test {
public:
    EffectsRound() { std::filesystem::copy_file(datatest::ArchivePath(), dir.File("zulan.dat")); }

    // A game from the program's start with the seed, the pilot playing along.
    struct Run {
        std::string script = menupath::ToNewGame() + std::to_string(ReturnAt) + " tap Return\n";
        std::unique_ptr<HeadlessMachine> machine;
        std::unique_ptr<Zulan> z;
        std::unique_ptr<Pilot> pilot;
    };
    std::unique_ptr<Run> Play(uint32_t seed) {
        auto run = std::make_unique<Run>();
        HeadlessPcOptions options;
        std::string error;
        EXPECT_TRUE(ParseScript(run->script, options.script, error)) << error;
        options.textEcho = nullptr;
        options.maxMs = 400000;
        Run* r = run.get();
        options.onFrame = [r] {
            if (r->pilot) r->pilot->OnFrame();
        };
        run->machine = std::make_unique<HeadlessMachine>(std::move(options));
        run->z = MakeZulan(*run->machine);
        run->z->platform.random.Seed(seed);
        run->pilot = std::make_unique<Pilot>(*run->machine, *run->z, run->script);
        try {
            menupath::StartUpToNewGame(*run->z);
            NewGame(*run->z);
        } catch (const QuitRequest&) {
        } catch (const ProgramExit& e) {
            ADD_FAILURE() << "the program ended with status " << e.status;
        }
        return run;
    }

    test::ScratchWorkingDir dir;
};

TEST_F(EffectsRound, TheFourEffectsAndTheLensOnTheScreen) {
    // The pilot gives a seed up when the second worm crashes or the first one crashes too soon.
    uint32_t seed = 13;
    std::unique_ptr<Run> run;
    std::string tried;
    for (; seed < 21; ++seed) {
        run = Play(seed);
        if (run->pilot->phase() == Pilot::Phase::Done) break;
        tried += "\nseed " + std::to_string(seed) + ": " + run->pilot->Progress();
    }
    ASSERT_EQ(run->pilot->phase(), Pilot::Phase::Done)
        << "the pilot did not get through the four effects and the lens:" << tried;
    SCOPED_TRACE("seed " + std::to_string(seed));
    Zulan& z = *run->z;
    const std::string& script = run->script;
    const Pilot* pilot = run->pilot.get();
    const std::vector<Snapshot> snapshots = pilot->snapshots();
    ASSERT_EQ(snapshots.size(), 5u);

    // All in the first round, which the first worm ended by running into itself: one death, no
    // kill for the other worm; the lens was shot in the next round.
    EXPECT_EQ(z.game.players[0].deaths, 1);
    EXPECT_EQ(z.game.players[1].deaths, 0);
    EXPECT_EQ(z.game.players[1].kills, 0);

    ScreenPage tiles{};
    z.platform.store.LoadSlot(Slot::WormTiles, tiles.data(), 0);
    const LensTable lensTable = LensTableOf(z);
    int snowSpeckles = 0, otherSpeckles = 0;
    for (const Snapshot& s : snapshots) {
        SCOPED_TRACE(s.file);
        const ScreenShot shot(s.file);
        ASSERT_TRUE(shot.Valid());
        const Agreement a = Agree(s, StillArena(s.state, tiles), lensTable, &shot);
        if (s.kind != 0) {
            EXPECT_EQ(s.takenBy, "Player 1") << "the first worm took the item";
        }
        if (s.kind == EffectKind::Puzzle) {
            EXPECT_EQ(GridMismatches(s.state, shot), 0) << "the grid's stripes on the piece borders";
        }
        if (s.kind == EffectKind::Snow) snowSpeckles = SpeckledBlocks(shot);
        if (s.kind != EffectKind::Snow) otherSpeckles = std::max(otherSpeckles, SpeckledBlocks(shot));
        // Where the effect moved a tile pixel the shot shows it; the snow's speckles cover some.
        EXPECT_GE(a.moved, ShotPixels);
        EXPECT_GE(a.shown * 10, a.moved * (s.kind == EffectKind::Snow ? 6 : 9)) << a.shown << " of " << a.moved;
    }
    EXPECT_GE(snowSpeckles, 150) << "speckles in colours 178..193 all over the arena";
    EXPECT_LE(otherSpeckles, 40) << "items hold a few such pixels";

    // The program itself, run headless with the same seed and the pilot's script, shows the same
    // frames.
    for (const Snapshot& s : snapshots) std::filesystem::rename(dir.File(s.file), dir.File(s.file + ".in"));
    test::WriteBytes(dir.File("effects.script"), InTimeOrder(script));
    const test::ProgramRun played =
        test::RunProgram(test::GameProgram(), {"--headless", "--seed", std::to_string(seed), "--script", "effects.script"});
    ASSERT_EQ(played.status, 0) << played.Log();
    for (const Snapshot& s : snapshots)
        EXPECT_TRUE(test::ReadBytes(dir.File(s.file)) == test::ReadBytes(dir.File(s.file + ".in"))) << s.file;

    // The window check (tests/scripts/xvfb_effects.sh) plays this very game in a real window: it
    // takes the seed, the script and the times at which each shot's effect is on the screen alone
    // from the directory it names.
    if (const char* keep = std::getenv("ZULAN_EFFECTS_GAME")) {
        std::string spans;
        for (const Snapshot& s : snapshots)
            spans += s.file + " " + std::to_string(s.from) + " " + std::to_string(s.to) + "\n";
        test::WriteBytes(std::string(keep) + "/seed", std::to_string(seed) + "\n");
        test::WriteBytes(std::string(keep) + "/effects.script", InTimeOrder(script));
        test::WriteBytes(std::string(keep) + "/effects.spans", spans);
    }
}

}  // namespace
}  // namespace zulan
