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
#include "platform/machine_base.h"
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

void BM_PutImageRotatedArena(benchmark::State& state) {
    auto picture = TestPicture();
    auto sheet = std::make_unique<ScreenPage>();
    CaptureImage(picture->data(), sheet->data(), 0, ArenaTop, 319, ArenaTop + ArenaHeight - 1);
    auto work = std::make_unique<ScreenPage>();
    ClipRect clip;
    int16_t angle = 0;
    BesideMemcpy(state, ArenaBytes, [&] {
        angle = static_cast<int16_t>((angle + 1) & 255);
        PutImageRotated(clip, work->data(), sheet->data(), 0, ArenaTop, angle, 100, 0);
    });
}
BENCHMARK(BM_PutImageRotatedArena);

void BM_PutImageDisplacedArena(benchmark::State& state) {
    auto picture = TestPicture();
    auto sheet = std::make_unique<ScreenPage>();
    CaptureImage(picture->data(), sheet->data(), 0, ArenaTop, 319, ArenaTop + ArenaHeight - 1);
    auto work = std::make_unique<ScreenPage>();
    std::vector<int16_t> wave(321);
    for (int i = 0; i < 321; ++i) wave[i] = static_cast<int16_t>(std::lround(6 * std::sin(i / 20.0)));
    ClipRect clip;
    const auto mode = static_cast<int16_t>(state.range(0));
    BesideMemcpy(state, ArenaBytes, [&] {
        PutImageDisplaced(clip, work->data(), sheet->data(), wave.data(), 321, 0, ArenaTop, mode);
    });
}
BENCHMARK(BM_PutImageDisplacedArena)->Arg(0)->Arg(2)->Arg(3);

void BM_SmoothAreaFire(benchmark::State& state) {
    auto sheet = TestPicture();
    BesideMemcpy(state, size_t{320} * 99, [&] {
        // Fresh sparks on the bottom row keep the fire from dying out.
        for (int x = 0; x < 320; x += 3) (*sheet)[199 * 320 + x] = 255;
        SmoothArea(sheet->data(), 0, 100, 319, 198, 1, 1);
    });
}
BENCHMARK(BM_SmoothAreaFire);

// A machine whose clock moves a millisecond at every look, so the stars always move.
class BenchMachine : public MachineBase {
public:
    BenchMachine() : MachineBase("", nullptr, false) {}
    void WaitRetrace() override {}
    void FrameShown() override {}
    uint8_t LockLights() override { return 0; }
    void Pump() override {}
    uint64_t MonotonicNanos() override { return now_ += 1000000; }
    TimeOfDay GetTimeOfDay() override { return {}; }
    void SleepNanos(uint64_t nanos) override { now_ += nanos; }

private:
    uint64_t now_ = 0;
};

void BM_DrawStars180(benchmark::State& state) {
    BenchMachine machine;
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

}  // namespace
}  // namespace zulan
