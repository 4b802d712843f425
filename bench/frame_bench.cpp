// One whole frame of a round, as the player sees it: both worms 140 cells long, three items,
// the stars, the status bar with names, lives, scores and clocks, and two lines on the message
// line; each screen effect and the lens alone; and the worst frame, with all four effects and
// the lens. Each is timed beside clearing and copying a 64,000-byte page in the same run, with a
// count of the allocations the frames make (there must be none).
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "game/effects.h"
#include "game/frame.h"
#include "game/movement.h"
#include "services/message_line.h"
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
            FollowTail(z, p);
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
    for (MessageSlot& s : z.services.messages.slots) s.since = later;
    return zp;
}

// Runs `frame` in the benchmark loop (it returns the nanoseconds of its own bookkeeping, which
// are left out), then clears and copies a page as often, and reports both per frame with the
// allocations the frames made.
template <typename Frame>
void BesideClearCopy(benchmark::State& state, Frame frame) {
    uint64_t before = bench::AllocationCount();
    auto t0 = Steady::now();
    double excludedNs = 0;
    for (auto _ : state) excludedNs += frame();
    double frameNs = std::chrono::duration<double, std::nano>(Steady::now() - t0).count() - excludedNs;
    uint64_t allocated = bench::AllocationCount() - before;

    // Clearing and copying a page, as often, in the same run.
    const int64_t n = state.iterations();
    const double pageNs = bench::ClearCopyNanos(n);

    state.counters["frame_us"] = frameNs / static_cast<double>(n) / 1000.0;
    state.counters["clear_copy_us"] = pageNs / static_cast<double>(n) / 1000.0;
    state.counters["x_clear_copy"] = pageNs > 0 ? frameNs / pageNs : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(n);
}

double Since(Steady::time_point t0) { return std::chrono::duration<double, std::nano>(Steady::now() - t0).count(); }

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
    BesideClearCopy(state, [&] {
        PlayFrame(z, round);
        if (++frames % 64 != 0) return 0.0;
        auto r0 = Steady::now();
        z.game = start;
        return Since(r0);
    });
    if (round.outcome.quit) state.SkipWithError("a worm crashed: the frame is not the steady one");
}
BENCHMARK(BM_FullFrame)->MinTime(1.0);

// The effects as the items start them, each with its state of the first frames.
void StartEffect(Zulan& z, int slot, int16_t kind, int16_t mode = 0) {
    EffectSlot& e = z.game.effects[static_cast<size_t>(slot)];
    e.kind = kind;
    e.until = z.platform.ReadTimeStamp() + 10000000;
    e.param = 0;
    e.mode = mode;
}
void ShuffleTiles(Zulan& z) {
    for (int n = 0; n < 24; ++n)
        z.game.TileOrder[static_cast<size_t>(n % 6)][static_cast<size_t>(n / 6)] = static_cast<int16_t>((n * 7) % 24);
}
void StartLensNow(Zulan& z) {
    z.game.lens = LensState{1500, 800, 5, 2, z.platform.ReadTimeStamp() + 10000000};
}

enum EffectCase { WaveRows, WaveColumns, Spin, Puzzle, ThickSnow, SnowOverItsLife, Lens };

// One effect alone: the effects pass over the picture of a full frame, put back before each
// pass (that copy is left out of the time). The snow is timed at its thickest, where each frame
// starts it again, and over its whole life of about 660 frames; the spin over its breathing.
void BM_EffectAlone(benchmark::State& state) {
    FrameMachine machine;
    auto zp = GameInFullSwing(machine);
    Zulan& z = *zp;
    RoundState round;
    BeginRound(z, round);
    round.running = true;
    PlayFrame(z, round);
    // The arena as the frame drew it before its effects: the status bar is put back later.
    const auto arena = std::make_unique<ScreenPage>(z.WorkPage);
    const auto c = static_cast<EffectCase>(state.range(0));
    switch (c) {
        case WaveRows: StartEffect(z, 0, EffectKind::Wave, 0); break;
        case WaveColumns: StartEffect(z, 0, EffectKind::Wave, 3); break;
        case Spin: StartEffect(z, 0, EffectKind::Spin); break;
        case Puzzle: StartEffect(z, 0, EffectKind::Puzzle); ShuffleTiles(z); break;
        case ThickSnow:
        case SnowOverItsLife: StartEffect(z, 0, EffectKind::Snow); break;
        case Lens: StartLensNow(z); break;
    }
    EffectSlot& e = z.game.effects[0];
    uint64_t passes = 0;
    BesideClearCopy(state, [&] {
        auto r0 = Steady::now();
        std::memcpy(z.WorkPage.data(), arena->data(), PictureBytes);
        if (c == Spin || c == ThickSnow || (c == SnowOverItsLife && passes % 660 == 0)) e.param = 0;
        ++passes;
        const double excluded = Since(r0);
        DrawEffects(z);
        if (z.game.GridLinesOn) DrawGridLines(z);
        benchmark::ClobberMemory();
        return excluded;
    });
}
BENCHMARK(BM_EffectAlone)
    ->ArgName("effect")
    ->Arg(WaveRows)
    ->Arg(WaveColumns)
    ->Arg(Spin)
    ->Arg(Puzzle)
    ->Arg(ThickSnow)
    ->Arg(SnowOverItsLife)
    ->Arg(Lens)
    ->MinTime(0.5);

// The worst frame of a game: the full frame with all four effects at once (the waves in columns,
// the snow at its thickest) and the lens over them; with arg 1 the snow has thinned out.
void BM_WorstFrame(benchmark::State& state) {
    FrameMachine machine;
    auto zp = GameInFullSwing(machine);
    Zulan& z = *zp;
    StartEffect(z, 3, EffectKind::Wave, 3);
    StartEffect(z, 2, EffectKind::Spin);
    StartEffect(z, 1, EffectKind::Puzzle);
    StartEffect(z, 0, EffectKind::Snow);
    ShuffleTiles(z);
    StartLensNow(z);
    const bool thinned = state.range(0) != 0;
    if (thinned) z.game.effects[0].param = 32000;
    RoundState round;
    BeginRound(z, round);
    round.running = true;
    const GameState start = z.game;
    uint64_t frames = 0;
    BesideClearCopy(state, [&] {
        if (!thinned) z.game.effects[0].param = 0;
        PlayFrame(z, round);
        if (++frames % 64 != 0) return 0.0;
        auto r0 = Steady::now();
        z.game = start;
        return Since(r0);
    });
    if (round.outcome.quit) state.SkipWithError("a worm crashed: the frame is not the steady one");
}
BENCHMARK(BM_WorstFrame)->ArgName("thinned_snow")->Arg(0)->Arg(1)->MinTime(1.0);

}  // namespace
}  // namespace zulan
