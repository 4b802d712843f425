// One whole frame of a round, as the player sees it: both worms 140 cells long, three items,
// the stars, the status bar with names, lives, scores and clocks, and two lines on the message
// line; timed beside clearing and copying a 64,000-byte page in the same run, with a count of
// the allocations the frames make (there must be none).
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "extras/message_line.h"
#include "game/frame.h"
#include "game/movement.h"
#include "shell/zulan.h"

namespace zulan {
namespace {

using Steady = std::chrono::steady_clock;
using bench::FrameMachine;

void SetName(PlayerRecord& w, const char* name) {
    w.name.fill(' ');
    std::memcpy(w.name.data(), name, std::strlen(name));
}

// Drives worm p along a path of (direction, steps) legs.
void Walk(Zulan& z, int p, std::initializer_list<std::pair<int16_t, int>> legs) {
    PlayerRecord& w = z.game.players[p];
    PlayerRecord& other = z.game.players[1 - p];
    for (auto [direction, steps] : legs) {
        w.direction = direction;
        for (int i = 0; i < steps; ++i) {
            w.lastStep = z.platform.ReadTimeStamp() - 1000;
            other.lastStep = z.platform.ReadTimeStamp() + 100000;
            StepWorms(z);
            AdvanceTails(z, static_cast<int16_t>(p), 0);
        }
    }
}

void PlaceWorm(Zulan& z, int p, int16_t x, int16_t y, int16_t direction) {
    PlayerRecord& w = z.game.players[p];
    w.x = w.tailX = x;
    w.y = w.tailY = y;
    w.direction = w.lastDirection = direction;
    w.length = 0;
    w.targetLength = 140;
    w.stepDelay = 350;
}

// The real start-up on the real data, then a game in full swing.
std::unique_ptr<Zulan> GameInFullSwing(FrameMachine& machine) {
    auto zp = bench::StartedUp(machine, 4242);
    Zulan& z = *zp;
    SetName(z.game.players[0], "Annika");
    SetName(z.game.players[1], "Bartholo");
    for (PlayerRecord& w : z.game.players) {
        w.lives = 9;
        w.score = 1234;
        w.clockStart = z.platform.ReadTimeStamp() - 90 * 4660;
    }
    // Worm 0 in rows 2..4 heading right, worm 1 in rows 26..28 heading left, open space ahead.
    PlaceWorm(z, 0, 0, 2, 2);
    Walk(z, 0, {{2, 63}, {0, 1}, {6, 63}, {0, 1}, {2, 12}});
    PlaceWorm(z, 1, 63, 26, 6);
    Walk(z, 1, {{6, 63}, {0, 1}, {2, 63}, {0, 1}, {6, 12}});
    int32_t later = z.platform.ReadTimeStamp() + 10000000;
    const int16_t items[3][3] = {{0, 30, 12}, {2, 45, 14}, {6, 10, 16}};
    for (int i = 0; i < 3; ++i) z.game.items[i] = ItemSlot{items[i][0], items[i][1], items[i][2], later};
    std::string first = "Annika ate a strange thing";
    std::string second = "Bartholo is getting faster";
    ShowMessage(z, first, 182);
    ShowMessage(z, second, 192);
    // Both lines stay where they were posted.
    for (MessageSlot& s : z.extras.messages.slots) s.since = later;
    return zp;
}

void BM_FullFrame(benchmark::State& state) {
    FrameMachine machine;
    auto zp = GameInFullSwing(machine);
    Zulan& z = *zp;
    RoundState round;
    BeginRound(z, round);
    round.running = true;
    // Every 64 frames the worms go back to where they started, before they reach anything.
    const GameState start = z.game;
    uint64_t frames = 0;
    uint64_t before = bench::AllocationCount();
    auto t0 = Steady::now();
    double restoreNs = 0;
    for (auto _ : state) {
        PlayFrame(z, round);
        if (++frames % 64 == 0) {
            auto r0 = Steady::now();
            z.game = start;
            restoreNs += std::chrono::duration<double, std::nano>(Steady::now() - r0).count();
        }
    }
    double frameNs = std::chrono::duration<double, std::nano>(Steady::now() - t0).count() - restoreNs;
    uint64_t allocated = bench::AllocationCount() - before;
    if (round.outcome.quit) state.SkipWithError("a worm crashed: the frame is not the steady one");

    // Clearing and copying a page, as often, in the same run.
    const int64_t n = state.iterations();
    const double pageNs = bench::ClearCopyNanos(n);

    state.counters["frame_us"] = frameNs / static_cast<double>(n) / 1000.0;
    state.counters["clear_copy_us"] = pageNs / static_cast<double>(n) / 1000.0;
    state.counters["x_clear_copy"] = pageNs > 0 ? frameNs / pageNs : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(n);
}
BENCHMARK(BM_FullFrame)->MinTime(1.0);

}  // namespace
}  // namespace zulan
