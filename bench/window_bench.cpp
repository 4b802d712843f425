// The game's own enlargement of its picture to the window (what presenting a frame costs when no
// graphics card does it), timed beside a memcpy of the window's bytes in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "hosts/sdl/picture_scaler.h"

namespace zulan {
namespace {

using Steady = std::chrono::steady_clock;

// Times one enlargement from sourceW x sourceH to the window size in range(0) and range(1).
// Buffers and Configure come before the clock starts, so only the scaling itself is measured.
void Scale(benchmark::State& state, int sourceW, int sourceH, bool exact) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> picture(static_cast<size_t>(sourceW) * sourceH);
    // The row term shifts each row's pattern by 3, so neighbouring rows differ: at width 320,
    // pixel 0 is 0 and the one below it is 2243 % 251 = 235.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i * 7 + i / sourceW * 3) % 251);
    std::vector<uint32_t> colours(256);
    // Gives each of the 256 indices its own colour value.
    for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010305u;
    std::vector<uint32_t> window(static_cast<size_t>(w) * h);
    PictureScaler scaler;
    scaler.Configure(sourceW, sourceH, w, h, exact);
    auto start = Steady::now();
    for (auto _ : state) {
        // The last argument is a window row in bytes, four per pixel: 3840 for a width of 960.
        scaler.Scale(picture.data(), colours.data(), window.data(), w * 4);
        benchmark::ClobberMemory();
    }
    double scaleNs = std::chrono::duration<double, std::nano>(Steady::now() - start).count();
    std::vector<uint32_t> copy(window.size());
    // Both loops run n times, so the ratio of the totals is also the ratio per call.
    const int64_t n = state.iterations();
    start = Steady::now();
    for (int64_t i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(window.data());
        std::memcpy(copy.data(), window.data(), window.size() * 4);
        benchmark::ClobberMemory();
    }
    double copyNs = std::chrono::duration<double, std::nano>(Steady::now() - start).count();
    state.counters["memcpy_us"] = copyNs / 1000 / static_cast<double>(n);
    state.counters["x_memcpy"] = copyNs > 0 ? scaleNs / copyNs : 0;
}

void BM_SharpGraphics(benchmark::State& state) { Scale(state, 320, 200, false); }
void BM_ExactGraphics(benchmark::State& state) { Scale(state, 320, 200, true); }
void BM_SharpText(benchmark::State& state) { Scale(state, 640, 400, false); }

// From 320x200, 960x720 enlarges 3 times across but 3.6 times down, so rows cannot all repeat
// equally often.
BENCHMARK(BM_SharpGraphics)->Args({960, 720})->Args({1440, 1080})->Args({1280, 960})->Unit(benchmark::kMicrosecond);
// 960x600 is a whole factor of 3 both ways.
BENCHMARK(BM_ExactGraphics)->Args({960, 600})->Unit(benchmark::kMicrosecond);
// Here the factors are 1.5 across and 1.8 down.
BENCHMARK(BM_SharpText)->Args({960, 720})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zulan
