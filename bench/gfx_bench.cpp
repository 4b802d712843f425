// The blits a frame runs, each timed beside a memcpy of as many bytes in the same run: the ratio
// (counter "x_memcpy") stays comparable on a noisy machine where the raw times do not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/blits.h"
#include "gfx/page.h"
#include "gfx/stars.h"
#include "gfx/wave_table.h"
#include "gfx/snow.h"
#include "platform/machine.h"
#include "platform/timer.h"

namespace zulan {
namespace {

using Steady = std::chrono::steady_clock;

// Runs `routine` in the benchmark loop, then as many memcpy calls of `bytes` bytes, and reports
// both per call.
template <typename Routine>
void BesideMemcpy(benchmark::State& state, size_t bytes, Routine routine) {
    auto start = Steady::now();
    for (auto _ : state) {
        routine();
        benchmark::ClobberMemory();
    }
    double routineNs = std::chrono::duration<double, std::nano>(Steady::now() - start).count();

    std::vector<uint8_t> from(bytes + 64, 7), to(bytes + 64);
    uint8_t* source = from.data();
    uint8_t* target = to.data();
    const int64_t n = state.iterations();
    start = Steady::now();
    for (int64_t i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, bytes);
        benchmark::ClobberMemory();
    }
    double memcpyNs = std::chrono::duration<double, std::nano>(Steady::now() - start).count();

    state.SetBytesProcessed(n * static_cast<int64_t>(bytes));
    state.counters["memcpy_ns"] = memcpyNs / static_cast<double>(n);
    state.counters["x_memcpy"] = memcpyNs > 0 ? routineNs / memcpyNs : 0;
}

// A picture with some structure, so transparent and opaque pixels both occur.
std::unique_ptr<ScreenPage> TestPicture() {
    auto page = std::make_unique<ScreenPage>();
    for (int i = 0; i < PageBytes; ++i) (*page)[i] = static_cast<uint8_t>((i * 7 + i / 320 * 3) % 23);
    return page;
}

constexpr int ArenaWidth = 320, ArenaHeight = 185, ArenaTop = 15;
constexpr size_t ArenaBytes = size_t{ArenaWidth} * ArenaHeight;

void BM_PutImageTile(benchmark::State& state) {
    auto sheet = TestPicture();
    auto work = std::make_unique<ScreenPage>();
    CaptureImage(sheet->data(), sheet->data() + 40000, 1, 0, 5, 4);
    ClipRect clip;
    int i = 0;
    BesideMemcpy(state, 25, [&] {
        i = (i + 1) & 1023;
        PutImage(clip, work->data(), sheet->data() + 40000, static_cast<int16_t>(i % 64 * 5),
                 static_cast<int16_t>(15 + i / 64 * 5), 0);
    });
}
BENCHMARK(BM_PutImageTile);

void BM_CaptureArena(benchmark::State& state) {
    auto work = TestPicture();
    auto sheet = std::make_unique<ScreenPage>();
    BesideMemcpy(state, ArenaBytes,
                 [&] { CaptureImage(work->data(), sheet->data(), 0, ArenaTop, 319, ArenaTop + ArenaHeight - 1); });
}
BENCHMARK(BM_CaptureArena);

// What the effects capture: the arena under the status bar, mostly black, with a star field,
// bands of worm cells and a few item pictures. Dense pictures (TestPicture) cost some of the
// blits more, so both are timed.
std::unique_ptr<ScreenPage> ArenaPicture() {
    auto page = std::make_unique<ScreenPage>();
    page->fill(0);
    for (int i = 0; i < PictureBytes; i += 97) (*page)[i] = static_cast<uint8_t>(184 + i % 7);  // stars
    for (int y = 40; y < 180; y += 23)
        for (int x = 10; x < 300; ++x)
            for (int r = 0; r < 5; ++r) (*page)[(y + r) * 320 + x] = static_cast<uint8_t>(150 + (x / 5 + r) % 8);
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 15; ++c) (*page)[(60 + 40 * k + r) * 320 + 50 + 90 * k + c] = static_cast<uint8_t>(1 + c);
    return page;
}

std::unique_ptr<ScreenPage> CapturedArena(bool arena) {
    auto picture = arena ? ArenaPicture() : TestPicture();
    auto sheet = std::make_unique<ScreenPage>();
    CaptureImage(picture->data(), sheet->data(), 0, ArenaTop, 319, ArenaTop + ArenaHeight - 1);
    return sheet;
}

// The spin effect: the captured arena turned one step further at every call, at a zoom of 100
// (range(1) = 100) or breathing through 80..210 as the spin step makes it (range(1) = 0).
void BM_PutImageRotatedArena(benchmark::State& state) {
    auto sheet = CapturedArena(state.range(0) == 1);
    auto work = std::make_unique<ScreenPage>();
    ClipRect clip;
    SetClip(clip, 0, ArenaTop, 319, 199);
    const bool breathing = state.range(1) == 0;
    int16_t angle = 0, zoom = breathing ? 90 : static_cast<int16_t>(state.range(1)), change = 1;
    BesideMemcpy(state, ArenaBytes, [&] {
        angle = static_cast<int16_t>((angle + 1) & 255);
        if (breathing) {
            zoom = static_cast<int16_t>(zoom + change);
            if (zoom > 210 || zoom < 80) change = static_cast<int16_t>(-change);
            if (zoom > 100 && change > -3 && change < 3) change = static_cast<int16_t>(change < 0 ? -3 : 3);
            if (zoom < 100 && (change > 1 || change < -1)) change = static_cast<int16_t>(change < 0 ? -1 : 1);
        }
        PutImageRotated(clip, work->data(), sheet->data(), 0, ArenaTop, angle, zoom, 0);
    });
}
BENCHMARK(BM_PutImageRotatedArena)
    ->ArgNames({"arena", "zoom"})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({1, 0});

// The wave and snow effects: the captured arena through the start-up wave, turned one entry at
// every call as the game's tick turns it.
void BM_PutImageDisplacedArena(benchmark::State& state) {
    const auto mode = static_cast<int16_t>(state.range(0));
    auto sheet = CapturedArena(state.range(1) == 1);
    auto work = std::make_unique<ScreenPage>();
    WaveTableEntries wave{};
    for (int i = 0; i < WaveTableSize; ++i)
        wave[i] = static_cast<int16_t>(std::floor(35.0 * std::sin(i / 51.0) * std::cos(i / 51.0)));
    ClipRect clip;
    SetClip(clip, 0, ArenaTop, 319, 199);
    BesideMemcpy(state, ArenaBytes, [&] {
        RotateWaveTable(wave);
        PutImageDisplaced(clip, work->data(), sheet->data(), wave.data(), WaveTableSize, 0, ArenaTop, mode);
    });
}
BENCHMARK(BM_PutImageDisplacedArena)
    ->ArgNames({"mode", "arena"})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({0, 1})
    ->Args({2, 1})
    ->Args({3, 1});

void BM_SmoothAreaFire(benchmark::State& state) {
    auto sheet = TestPicture();
    BesideMemcpy(state, size_t{320} * 99, [&] {
        // Fresh sparks on the bottom row keep the fire from dying out.
        for (int x = 0; x < 320; x += 3) (*sheet)[199 * 320 + x] = 255;
        SmoothAreaFire(sheet->data(), 0, 100, 319, 198, 1, 1);
    });
}
BENCHMARK(BM_SmoothAreaFire);

// A host whose clock moves a millisecond at every look, so the stars always move.
class BenchHost final : public Host {
public:
    uint64_t MonotonicNanos() override { return now_ += 1000000; }
    TimeOfDay GetTimeOfDay() override { return {}; }
    void SleepUntil(uint64_t nanos) override { now_ = nanos > now_ ? nanos : now_; }
    void WaitRetrace() override {}
    void FrameShown() override {}
    void Poll() override {}
    bool NextEvent(HostEvent&) override { return false; }
    uint8_t LockLights() override { return 0; }
    void Show(const Screen&) override {}

private:
    uint64_t now_ = 0;
};

void BM_DrawStars180(benchmark::State& state) {
    BenchHost host;
    Machine machine(host, MachineOptions{"", nullptr, false, true});
    Clock clock(machine);
    RandomGenerator random(machine);
    random.Seed(12345);
    StarField stars;
    ClipRect clip;
    auto work = std::make_unique<ScreenPage>();
    DrawStars(stars, clip, clock, random, work->data(), 160, 100, 180, 250, 0, 184, StarFlags::Start);
    BesideMemcpy(state, 180, [&] {
        DrawStars(stars, clip, clock, random, work->data(), 160, 100, 180, 0, 0, 184, 0);
    });
}
BENCHMARK(BM_DrawStars180);

// The snow's speckles over the arena at a maximum gap of range(0): 0..20 in its first frames,
// then 70, 120, ... as it thins out; beside a memcpy of the bytes they are scattered over.
void BM_ScatterSpeckles(benchmark::State& state) {
    BenchHost host;
    Machine machine(host, MachineOptions{"", nullptr, false, true});
    RandomGenerator random(machine);
    random.Seed(12345);
    auto work = std::make_unique<ScreenPage>();
    const auto gap = static_cast<uint16_t>(state.range(0));
    BesideMemcpy(state, PictureBytes - 4804, [&] { ScatterSpeckles(random, work->data(), 4804, 64000, gap, 178); });
}
BENCHMARK(BM_ScatterSpeckles)->ArgName("gap")->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Arg(70)->Arg(1000);

}  // namespace
}  // namespace zulan
