/*
 * Replaces the global operator new and delete with counted malloc and free, and gives the
 * benchmarks a simulated clock, a started game and a memory-speed yardstick. Callers read the
 * running allocation total before and after their loop and subtract. The total covers the whole
 * process, so set-up has to finish before the first reading.
 */
#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "gfx/page.h"
#include "shell/main_flow.h"

namespace {
std::atomic<uint64_t> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Passes through the scalar form, so an array is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
// Out of line, so that the compiler does not see a block from operator new go to free (which it
// would take for a mismatch: here operator new is malloc).
[[gnu::noinline]] void FreeBlock(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { FreeBlock(p); }
void operator delete[](void* p) noexcept { FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { FreeBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { FreeBlock(p); }

namespace zulan::bench {

TimeOfDay FrameHost::GetTimeOfDay() {
    // The simulated day starts at noon: 61,230,000,000 ns adds 6123 hundredths, giving
    // 12:01:01.23.
    uint64_t hundredths = 12ull * 360000 + now_ / 10000000ull;
    TimeOfDay t;
    t.hours = static_cast<uint8_t>(hundredths / 360000 % 24);
    t.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
    t.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
    t.hundredths = static_cast<uint8_t>(hundredths % 100);
    return t;
}

uint64_t AllocationCount() { return allocations.load(); }

std::unique_ptr<Zulan> StartedUp(FrameMachine& machine, uint32_t seed) {
    auto z = MakeZulan(machine);
    z->platform.random.Seed(seed);
    // The data archive is built beside the benchmark; the files start-up writes go to a scratch folder.
    const auto scratch = std::filesystem::temp_directory_path() / ("zulan-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    z->places.archiveDirectory = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    z->places.playerDirectory = scratch.string();
    StartUp(*z);
    // Cleared before the folder goes, so the returned game no longer names a deleted directory.
    z->places.playerDirectory.clear();
    std::filesystem::remove_all(scratch);
    return z;
}

// Returns the total for all n rounds, so callers divide by n. Its two buffers count as
// allocations, so read AllocationCount first.
double ClearCopyNanos(int64_t n) {
    std::vector<uint8_t> work(PageBytes), display(PageBytes);
    uint8_t* w = work.data();
    uint8_t* d = display.data();
    const auto t0 = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i) {
        ::benchmark::DoNotOptimize(w);
        ::benchmark::DoNotOptimize(d);
        std::memset(w, 0, PictureBytes);
        std::memcpy(d, w, PictureBytes);
        ::benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace zulan::bench
