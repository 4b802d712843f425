// A whole round on the headless machine, as a player would see it: the real start-up on the
// built data, the intro skipped and "Play" chosen in the menu, the setup screen, a round with a fixed seed and scripted keys in which the first
// worm eats the food in its row and then runs head-on into the second worm, and the next round.
// The shots of the run are checked at chosen pixels and text regions.
//
// The same script then runs the program itself (--headless --seed --script), whose shots must
// be the same frames.
//
// The test finds its own seed and key times: it plays the run up to a moment (the script closes
// the window there), looks at the game, and so learns where the worms and the food are and when
// a worm has reached a cell. Changes to the order of random draws or to the timing of a frame
// then pick another seed or another moment instead of breaking the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>
#include <string>

#include "version.h"
#include "data/data_files.h"
#include "game/new_game.h"
#include "gfx/font.h"
#include "game/drawing.h"
#include "gfx/text.h"
#include "support/headless_machine.h"
#include "shell/main_flow.h"
#include "shell/shell_files.h"
#include "shell/zulan.h"
#include "support/menu_path.h"
#include "support/program_run.h"
#include "support/screen_shot.h"

namespace zulan {
namespace {

using menupath::InTimeOrder;

using test::ScreenShot;

constexpr uint64_t ReturnAt = menupath::SetupScreenMs;  // the setup screen is up by then
constexpr uint64_t InReadyPhase = ReturnAt + 600;

struct GameRun {
    std::unique_ptr<HeadlessMachine> machine;
    std::unique_ptr<Zulan> z;
    bool gameOver = false;  // the game ended: NewGame returned, as it does to the menu
};

class HeadlessRound : public ::testing::Test {
public:
    HeadlessRound() { std::filesystem::copy_file(datatest::ArchivePath(), dir.File("zulan.dat")); }

    // Plays the script (its lines in any order) from the program's start with the seed; a
    // "close" ends the run there.
    std::unique_ptr<GameRun> Play(const std::string& script) {
        std::filesystem::remove(dir.File("zulan.cfg"));
        std::filesystem::remove(dir.File("zulan.hi"));
        auto run = std::make_unique<GameRun>();
        HeadlessPcOptions options;
        std::string error;
        EXPECT_TRUE(ParseScript(InTimeOrder(script), options.script, error)) << error;
        options.textEcho = nullptr;
        options.maxMs = 60000;
        run->machine = std::make_unique<HeadlessMachine>(std::move(options));
        run->z = MakeZulan(*run->machine);
        run->z->platform.random.Seed(seed);
        try {
            menupath::StartUpToNewGame(*run->z);
            NewGame(*run->z);
            run->gameOver = true;
        } catch (const QuitRequest&) {
        } catch (const ProgramExit& e) {
            ADD_FAILURE() << "the program ended with status " << e.status;
        }
        return run;
    }
    std::unique_ptr<GameRun> PlayUntil(const std::string& script, uint64_t ms) {
        return Play(script + std::to_string(ms) + " close\n");
    }
    GameState Probe(const std::string& script, uint64_t ms) { return PlayUntil(script, ms)->z->game; }

    // The earliest moment in (lo, hi] at which `reached` holds for the game, found by playing;
    // 0 when it does not hold at hi.
    uint64_t FirstMoment(const std::string& script, uint64_t lo, uint64_t hi,
                         const std::function<bool(const GameState&)>& reached) {
        if (!reached(PlayUntil(script, hi)->z->game)) return 0;
        while (hi - lo > 1) {
            uint64_t mid = (lo + hi) / 2;
            if (reached(PlayUntil(script, mid)->z->game))
                hi = mid;
            else
                lo = mid;
        }
        return hi;
    }

    test::ScratchWorkingDir dir;
    uint32_t seed = 0;
};

int Deaths(const GameState& g) { return g.players[0].deaths + g.players[1].deaths; }

bool Vertical(int direction) { return direction == 0 || direction == 4; }

// The first worm's keys.
const char* KeyFor(int direction) {
    switch (direction) {
        case 0: return "Down";
        case 2: return "Right";
        case 4: return "Up";
        default: return "Left";
    }
}

// Cells from `from` to `to` on a wrapping line of `size` cells, moving by `step` (+1 or -1).
int StepsOnRing(int from, int to, int step, int size) { return ((to - from) * step % size + size) % size; }

// Of the pixels of `text` drawn as the game draws it: how many the shot shows in their colours,
// and how many there are.
std::pair<int, int> TextMatch(Zulan& z, const ScreenShot& shot, const std::string& text, int16_t x, int16_t y,
                              uint8_t colour, uint8_t style, ClipRect clip = ClipRect{}) {
    ScreenPage page{};
    DrawText(clip, z.gfx.font, page.data(), text, x, y, colour, style);
    int lit = 0, same = 0;
    for (int py = 0; py < 200; ++py)
        for (int px = 0; px < 320; ++px)
            if (uint8_t c = page[static_cast<size_t>(py * 320 + px)]) {
                ++lit;
                same += shot.At(px, py) == c;
            }
    return {same, lit};
}

#define EXPECT_TEXT_SHOWN(match)                                   \
    do {                                                           \
        auto m_ = (match);                                         \
        EXPECT_GT(m_.second, 0);                                   \
        EXPECT_EQ(m_.first, m_.second) << "text pixels in the shot"; \
    } while (0)

// Pixels of a worm tile (its coloured ones) that the shot does not show at an arena cell.
int TileMismatches(Zulan& z, const ScreenShot& shot, int worm, int tile, int x, int y) {
    ScreenPage sheet{};
    z.platform.store.LoadSlot(Slot::WormTiles, sheet.data(), 0);
    const uint8_t* pixels = sheet.data() + 240 * worm + 30 * tile + 4;
    int bad = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            if (uint8_t p = pixels[5 * r + c]) bad += shot.At(5 * x + c, 5 * y + 15 + r) != p;
    return bad;
}

// The first worm's course for one seed: onto the food's row, along it over the food, and then
// head-on into the second worm along that worm's line. Each turn is keyed just after the step
// that brings the head to where it turns, a moment found by playing.
struct Course {
    std::string script;
    uint64_t lastTurn = 0;  // the head is on the second worm's line; the turn against it is keyed
    uint64_t crash = 0;     // the first moment after a crash
};

class Pilot {
public:
    Pilot(HeadlessRound& test, const std::string& start) : test_(test), script_(start) {}

    bool Plan(Course& course) {
        const GameState g = test_.Probe(script_, InReadyPhase);
        const PlayerRecord& w1 = g.players[1];
        food_ = g.items[0];
        if (food_.kind != 0 && food_.kind != 1) return false;
        const int width = g.ItemCellWidth[food_.kind];
        if (Vertical(w1.direction) && (w1.y == food_.y || (w1.x >= food_.x && w1.x < food_.x + width))) return false;
        if (!Vertical(w1.direction) && w1.y == food_.y) return false;
        if (!MeasureStep()) return false;
        x_ = g.players[0].x;
        y_ = g.players[0].y;
        direction_ = g.players[0].direction;
        t_ = InReadyPhase;

        // Onto the food's row, the short way round.
        if (y_ != food_.y) {
            if (!Vertical(direction_)) {
                Turn(t_ + 100, StepsOnRing(y_, food_.y, 1, 37) <= 18 ? 0 : 4);
                moving_ = false;
            }
            if (!TravelThenTurn(StepsOnRing(y_, food_.y, direction_ == 0 ? 1 : -1, 37),
                                StepsOnRing(x_, food_.x, 1, 64) <= 32 ? 2 : 6))
                return false;
        }
        const int step = direction_ == 2 ? 1 : -1;
        const int toFood = std::min(StepsOnRing(x_, food_.x, step, 64), StepsOnRing(x_, food_.x + width - 1, step, 64));
        // Then head-on into the second worm.
        if (Vertical(w1.direction)) {
            const int toColumn = StepsOnRing(x_, w1.x, step, 64);
            if (toColumn <= toFood || toColumn > 60) return false;
            if (!TravelThenTurn(toColumn, w1.direction == 0 ? 4 : 0)) return false;
        } else {
            const int down = StepsOnRing(food_.y, w1.y, 1, 37) <= 18 ? 0 : 4;
            if (!TravelThenTurn(toFood + 1, down)) return false;
            if (!TravelThenTurn(StepsOnRing(y_, w1.y, down == 0 ? 1 : -1, 37), w1.direction == 2 ? 6 : 2))
                return false;
        }
        course.script = script_;
        course.lastTurn = t_;
        course.crash = test_.FirstMoment(script_, t_, t_ + 60 * stepMs_, [](const GameState& s) { return Deaths(s) > 0; });
        if (course.crash == 0) return false;
        // The food was eaten before the crash, and nothing crashed before the last turn.
        const GameState before = test_.Probe(script_, course.crash - 1);
        return before.players[0].score > 0 && test_.Probe(script_, t_).players[0].deaths == 0;
    }

private:
    // How long a step takes, from the worm running straight after the ready phase.
    bool MeasureStep() {
        const GameState a = test_.Probe(script_, ReturnAt + 3000);
        const GameState b = test_.Probe(script_, ReturnAt + 5000);
        const PlayerRecord &p = a.players[0], &q = b.players[0];
        int steps = Vertical(p.direction) ? StepsOnRing(p.y, q.y, p.direction == 0 ? 1 : -1, 37)
                                          : StepsOnRing(p.x, q.x, p.direction == 2 ? 1 : -1, 64);
        if (steps < 10 || Deaths(b) > 0) return false;
        stepMs_ = 2000 / steps + 1;
        return true;
    }
    void Turn(uint64_t at, int direction) {
        script_ += std::to_string(at) + " tap " + KeyFor(direction) + "\n";
        direction_ = static_cast<int16_t>(direction);
        t_ = at;
    }
    // Runs `steps` cells on in the current direction, then keys the turn just after that step.
    bool TravelThenTurn(int steps, int direction) {
        const int16_t x = x_, y = y_, heading = direction_;
        const int dx = heading == 2 ? 1 : (heading == 6 ? -1 : 0), dy = heading == 0 ? 1 : (heading == 4 ? -1 : 0);
        auto travelled = [=](const GameState& g) {
            const PlayerRecord& w = g.players[0];
            return dx ? StepsOnRing(x, w.x, dx, 64) : StepsOnRing(y, w.y, dy, 37);
        };
        // Until the worms move, the window starts at the end of the ready phase.
        uint64_t from = moving_ ? t_ : std::max<uint64_t>(t_, ReturnAt + 1900);
        uint64_t reached = test_.FirstMoment(script_, t_, from + (steps + 1) * stepMs_, [&](const GameState& g) {
            return Deaths(g) > 0 || travelled(g) >= steps;
        });
        if (reached == 0 || Deaths(test_.Probe(script_, reached)) > 0) return false;
        moving_ = true;
        x_ = static_cast<int16_t>((x + dx * steps + 64) % 64);
        y_ = static_cast<int16_t>((y + dy * steps + 37) % 37);
        Turn(reached + 25, direction);
        return true;
    }

    HeadlessRound& test_;
    std::string script_;
    ItemSlot food_;
    uint64_t stepMs_ = 0, t_ = 0;
    int16_t x_ = 0, y_ = 0, direction_ = 0;
    bool moving_ = true;
};

TEST_F(HeadlessRound, TheWormEatsThenRunsHeadOnAndTheNextRoundBegins) {
    const std::string start = menupath::ToNewGame() + std::to_string(ReturnAt) + " tap Return\n";
    Course course;
    for (seed = 1; seed <= 300; ++seed) {
        Pilot pilot(*this, start);
        if (pilot.Plan(course)) break;
    }
    ASSERT_LE(seed, 300u) << "no seed lets the first worm reach the food and the second worm";
    SCOPED_TRACE("seed " + std::to_string(seed));
    const GameState seen = Probe(course.script, course.lastTurn);

    std::string script = course.script;
    script += std::to_string(ReturnAt + 150) + " shot ready.bmp\n";
    script += std::to_string(course.lastTurn) + " shot running.bmp\n";
    script += std::to_string(course.crash + 150) + " shot crash.bmp\n";
    script += std::to_string(course.crash + 800) + " shot next.bmp\n";
    script += std::to_string(course.crash + 1200) + " tap Escape\n";
    script += std::to_string(course.crash + 3000) + " tap Space\n";
    script += std::to_string(course.crash + 6000) + " close\n";
    auto run = Play(script);
    Zulan& z = *run->z;
    const GameState& g = z.game;
    EXPECT_TRUE(run->gameOver) << "Esc in the second round ends the game, a key leaves the high scores";

    // The round: food eaten, a crash, a life lost.
    EXPECT_GE(seen.players[0].score, 10) << "the food was eaten on the way";
    EXPECT_GE(Deaths(g), 1);
    EXPECT_EQ(g.players[0].kills + g.players[1].kills, Deaths(g)) << "every crash was into the other worm";
    EXPECT_LT(std::min(g.players[0].lives, g.players[1].lives), 9);

    const ScreenShot ready("ready.bmp"), running("running.bmp"), crashed("crash.bmp"), next("next.bmp");
    for (const ScreenShot* s : {&ready, &running, &crashed, &next}) ASSERT_EQ(s->Size(), 65078u);

    // Status bar: the labels of the stored strip, names, lives and scores.
    ScreenPage strip{};
    z.platform.store.LoadSlot(Slot::StatusBar, strip.data(), 0);
    int labelPixels = 0, labelSame = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 36; ++x)
            for (int side : {0, 250}) {
                ++labelPixels;
                labelSame += running.At(side + x, y) == strip[static_cast<size_t>(y * 320 + side + x)];
            }
    EXPECT_EQ(labelSame, labelPixels) << "\"Lives:\" and \"Score:\" on both sides";
    for (const ScreenShot* s : {&ready, &running, &next}) {
        EXPECT_TEXT_SHOWN(TextMatch(z, *s, "Player 1", 70, 0, 182, 32));
        EXPECT_TEXT_SHOWN(TextMatch(z, *s, "Player 2", 200, 0, 182, 32));
    }
    EXPECT_TEXT_SHOWN(TextMatch(z, ready, "9", 37, 0, 219, 36));
    EXPECT_TEXT_SHOWN(TextMatch(z, ready, "0", 37, 7, 219, 36));
    EXPECT_TEXT_SHOWN(TextMatch(z, running, NumberText(seen.players[0].score), 37, 7, 219, 36));
    EXPECT_TEXT_SHOWN(TextMatch(z, next, NumberText(g.players[0].lives), 37, 0, 219, 36));
    EXPECT_TEXT_SHOWN(TextMatch(z, next, NumberText(g.players[1].lives), 286, 0, 219, 36));
    EXPECT_TEXT_SHOWN(TextMatch(z, next, NumberText(g.players[1].score), 286, 7, 219, 36));

    // The ready phase: the bar, and the start-up greeting rising on the message line.
    EXPECT_GE(ready.At(110, 120), 193);
    EXPECT_LE(ready.At(110, 120), 216);
    const ClipRect underBar{0, 319, 15, 199};
    bool greeting = false;
    for (int16_t y = 9; y <= 17 && !greeting; ++y) {
        auto m = TextMatch(z, ready, std::string("Welcome to Zulan v.") + VersionText, 1, y, 192, 36, underBar);
        greeting = m.second > 0 && m.first == m.second;
    }
    EXPECT_TRUE(greeting) << "the start-up greeting on the message line";

    // Running: both heads, every body cell and the tail pieces where the grid has them (below
    // the message line), and the survival clocks in the status bar.
    int cells = 0, bad = 0;
    for (int p = 0; p < 2; ++p)
        for (int y = 4; y < 37; ++y)
            for (int x = 0; x < 64; ++x) {
                uint16_t v = seen.arena.At(x, y, p);
                bool head = seen.players[p].x == x && seen.players[p].y == y;
                bool covered = p == 0 && (seen.arena.At(x, y, 1) != 0 ||
                                          (seen.players[1].x == x && seen.players[1].y == y));
                if ((v == 0 && !head) || covered) continue;
                ++cells;
                // The tail piece lies over the last body cell.
                bool tail = seen.players[p].tailX == x && seen.players[p].tailY == y;
                bad += TileMismatches(z, running, p, head ? Tile::Head : (tail ? Tile::Tail : TileForCell(v)), x, y);
            }
    EXPECT_GE(cells, 6);
    EXPECT_EQ(bad, 0) << "worm tiles in the arena";
    EXPECT_TEXT_SHOWN(TextMatch(z, running, "00:", 70, 7, 202, 36));

    // The crash frame stays up; the next round shows the remark about it under the status bar.
    int changed = 0;
    for (int y = 15; y < 200; ++y)
        for (int x = 0; x < 320; x += 4) changed += crashed.At(x, y) != running.At(x, y);
    EXPECT_GT(changed, 0);
    const MessageSlot& remark = z.services.messages.slots[z.services.messages.lastSlot];
    EXPECT_EQ(remark.colour, 182);
    EXPECT_FALSE(remark.text.empty());
    EXPECT_TEXT_SHOWN(TextMatch(z, next, remark.text, 1, 17, 182, 36, underBar));
    EXPECT_GE(next.At(110, 120), 193) << "the next round begins with its ready bar";

    // The program itself, run headless with the same seed and script, shows the same frames.
    for (const char* name : {"ready", "running", "crash", "next"})
        std::filesystem::rename(dir.File(std::string(name) + ".bmp"), dir.File(std::string(name) + ".in.bmp"));
    test::WriteBytes(dir.File("round.script"), InTimeOrder(script));
    const test::ProgramRun played =
        test::RunProgram(test::GameProgram(), {"--headless", "--seed", std::to_string(seed), "--script", "round.script"});
    ASSERT_EQ(played.status, 0) << played.Log();
    for (const char* name : {"ready", "running", "crash", "next"}) {
        const std::string shown = test::ReadBytes(dir.File(std::string(name) + ".bmp"));
        EXPECT_EQ(shown.size(), 65078u) << name;
        EXPECT_TRUE(shown == test::ReadBytes(dir.File(std::string(name) + ".in.bmp"))) << name;
    }
}

}  // namespace
}  // namespace zulan
