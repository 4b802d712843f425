// The screens around the game, one frame at a time, each beside clearing and copying a 64,000-byte
// page as often in the same run: a menu frame with the water on, a frame of the help page, a step
// of the intro at its slowest (40 smoothing passes), and the water's step alone beside a copy of as
// many bytes. The frames count their allocations too (there must be none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "services/ripple.h"
#include "gfx/page.h"
#include "platform/timer.h"
#include "shell/help_screen.h"
#include "shell/intro.h"
#include "shell/main_menu.h"

namespace zulan {
namespace {

using Steady = std::chrono::steady_clock;

// Times `frame` in the benchmark loop and reports it per call beside the page clear and copy.
template <typename Frame>
void BesideClearCopy(benchmark::State& state, Frame frame) {
    const uint64_t before = bench::AllocationCount();
    const auto t0 = Steady::now();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    const double frameNs = std::chrono::duration<double, std::nano>(Steady::now() - t0).count();
    const uint64_t allocated = bench::AllocationCount() - before;
    const int64_t n = state.iterations();
    const double pageNs = bench::ClearCopyNanos(n);
    state.counters["frame_us"] = frameNs / static_cast<double>(n) / 1000.0;
    state.counters["clear_copy_us"] = pageNs / static_cast<double>(n) / 1000.0;
    state.counters["x_clear_copy"] = pageNs > 0 ? frameNs / pageNs : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(n);
}

void BM_MenuFrameWithWater(benchmark::State& state) {
    bench::FrameMachine machine(true);
    auto z = bench::StartedUp(machine, 4242);
    if ((z->game.settings.options & Options::MenuRipple) == 0 || z->platform.mouse.MousePresent == 0)
        state.SkipWithError("the water is off");
    // The pointer over the water, away from the items.
    machine.MovePointer(2 * 150, 60);
    MenuState m;
    for (int i = 0; i < 100; ++i) MenuFrame(*z, m);  // the water fills the screen first
    BesideClearCopy(state, [&] { MenuFrame(*z, m); });
}
BENCHMARK(BM_MenuFrameWithWater)->MinTime(1.0);

void BM_HelpFrame(benchmark::State& state) {
    bench::FrameMachine machine;
    auto z = bench::StartedUp(machine, 4242);
    if (!OpenHelp(*z)) state.SkipWithError("no help page");
    BesideClearCopy(state, [&] { HelpFrame(*z); });
}
BENCHMARK(BM_HelpFrame)->MinTime(1.0);

// One step of the first word at 40 passes; on screen each such step is paced to about 64 ms by its
// wait, which is left out here: "x_paced" is the share of that time the work takes.
void BM_IntroStepAt40(benchmark::State& state) {
    bench::FrameMachine machine;
    auto z = bench::StartedUp(machine, 4242);
    SetIntroPalette(*z);
    BesideClearCopy(state, [&] { IntroWordStep(*z, 0, IntroFirstPasses); });
    const double pacedUs = IntroStepUnits(IntroFirstPasses) * 256.0 * 1e6 / static_cast<double>(TimerClockHz);
    state.counters["paced_us"] = pacedUs;
    state.counters["x_paced"] = state.counters["frame_us"] / pacedUs;
}
BENCHMARK(BM_IntroStepAt40)->MinTime(1.0);

// The water's rule over rows 1..198, a vector of pixels a step, beside a memcpy of the 64,000 bytes.
void BM_WaterStep(benchmark::State& state) {
    std::vector<uint8_t> a(PageBytes), b(PageBytes);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint8_t>(i * 37 + 11);
        b[i] = static_cast<uint8_t>(i * 91 + 5);
    }
    const auto t0 = Steady::now();
    for (auto _ : state) {
        WaterStep(a.data(), b.data());
        benchmark::ClobberMemory();
    }
    const double stepNs = std::chrono::duration<double, std::nano>(Steady::now() - t0).count();
    std::vector<uint8_t> from(PictureBytes, 7), to(PictureBytes);
    uint8_t* source = from.data();
    uint8_t* target = to.data();
    const int64_t n = state.iterations();
    const auto c0 = Steady::now();
    for (int64_t i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, PictureBytes);
        benchmark::ClobberMemory();
    }
    const double copyNs = std::chrono::duration<double, std::nano>(Steady::now() - c0).count();
    state.counters["step_us"] = stepNs / static_cast<double>(n) / 1000.0;
    state.counters["memcpy_us"] = copyNs / static_cast<double>(n) / 1000.0;
    state.counters["x_memcpy"] = copyNs > 0 ? stepNs / copyNs : 0;
}
BENCHMARK(BM_WaterStep)->MinTime(0.5);

}  // namespace
}  // namespace zulan
