// What the real SDL window costs: for each state the game's loops put it in, the frames drawn,
// the pictures that reached the window and the CPU time of the whole process as a share of one
// core. Run under an X server by bench/window_cpu.sh; the figures are for reading, not a test.
// Usage: zulan_window_cpu [SECONDS]   (each state runs that long, 5 s unless told)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>

#include "gfx/page.h"
#include "xvfb/window_pc.h"
#include "xvfb/window_driving.h"

namespace {

using namespace zulan;
using windowdriving::MovingPicture;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs `step` for `seconds` and prints one line of figures. A quarter of a second before goes
// uncounted, so that each line shows the state as it settles, not the change from the one before.
void Measure(SdlMachine& m, const char* state, double seconds, const std::function<void()>& step) {
    auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (std::chrono::steady_clock::now() < settled) step();
    uint64_t presents = m.Presents();
    double cpu = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::duration<double>(seconds);
    uint64_t steps = 0;
    while (std::chrono::steady_clock::now() < end) {
        step();
        ++steps;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double used = CpuSeconds() - cpu;
    uint64_t shown = m.Presents() - presents;
    std::printf("%-9s %7.2f %9llu %9llu %10.1f %10.1f %6.1f\n", state, wall, static_cast<unsigned long long>(steps),
                static_cast<unsigned long long>(shown), static_cast<double>(steps) / wall,
                static_cast<double>(shown) / wall, 100.0 * used / wall);
    std::fflush(stdout);
}

int Run(double seconds) {
    SdlOptions options;
    SdlMachine m(options);
    SdlMachine::Geometry g = m.GetGeometry();
    std::printf("renderer %s, window %dx%d, %.1f s a state\n", m.RendererName().c_str(), g.windowW, g.windowH, seconds);
    std::printf("%-9s %7s %9s %9s %10s %10s %6s\n", "state", "seconds", "steps", "pictures", "steps/s", "pictures/s",
                "cpu%");

    m.SetVideoMode(TextMode);
    m.ClearText();
    m.SetTextColour(7, 0);
    m.PrintText("Keyboard handler...");
    m.EndTextLine();
    // The start-up log between two lines: the cursor blinks, nothing else moves.
    Measure(m, "text", seconds, [&] {
        m.WaitRetrace();
        m.Pump();
    });

    m.SetVideoMode(GraphicsMode);
    MovingPicture::SetPalette(m);
    static ScreenPage work{};
    // Every frame differs from the one before, as in a round.
    MovingPicture picture;
    auto draw = [&] { picture.Draw(work.data()); };
    // A round: a new frame every retrace.
    Measure(m, "paced", seconds, [&] {
        draw();
        WaitRetrace(m, 1);
        PresentFrame(m, work.data());
        m.Pump();
    });
    // A screen waiting for a key with nothing moving.
    Measure(m, "still", seconds, [&] {
        WaitRetrace(m, 1);
        m.Pump();
    });
    // Frames shown as fast as the loop can draw them, without waiting for the retrace.
    Measure(m, "unpaced", seconds, [&] {
        draw();
        PresentFrame(m, work.data());
        m.Pump();
    });
    // A loop that only asks for keys.
    Measure(m, "polling", seconds, [&] { m.Pump(); });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc >= 2 ? std::atof(argv[1]) : 5.0;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: zulan_window_cpu [SECONDS]\n");
        return 2;
    }
    try {
        return Run(seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan_window_cpu: %s\n", e.what());
        return 1;
    }
}
