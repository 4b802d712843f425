// Drives the real SDL window for the Xvfb checks: draws known pictures and tells the script when
// to take a screenshot ("display"), or shows frames at the display rate and measures its own CPU
// time ("cpu SECONDS").
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/page.h"
#include "platform/sdl/sdl_machine.h"

namespace {

using namespace zulan;

// Keeps the window going (retraces, events) until the script writes a line on standard input.
bool WaitForScript(SdlMachine& m) {
    for (;;) {
        m.WaitRetrace();
        try {
            m.Pump();
        } catch (const QuitRequest&) {
            return false;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 0) > 0) {
            char line[64];
            if (!std::fgets(line, sizeof line, stdin)) return false;
            return true;
        }
    }
}

void Shot(SdlMachine& m, const char* name) {
    // A few retraces so the picture has certainly gone out.
    for (int i = 0; i < 4; ++i) m.WaitRetrace();
    std::printf("SHOT %s\n", name);
    std::fflush(stdout);
}

void DrawTestPicture(const ClipRect& clip, uint8_t* page) {
    FillBytes(page, 0, 0);
    for (int16_t y = 20; y < 180; ++y) {
        FillSpan(clip, page, 20, y, 120, 1);
        FillSpan(clip, page, 180, y, 120, 2);
    }
    for (int16_t y = 90; y < 110; ++y) FillSpan(clip, page, 148, y, 24, 3);
    DrawBox(clip, page, 5, 5, 314, 194, 4, 0);
}

int Display() {
    SdlOptions options;
    options.textEcho = nullptr;
    SdlMachine m(options);
    SdlMachine::Geometry g = m.GetGeometry();
    std::printf("RENDERER %s\n", m.RendererName().c_str());
    std::printf("WINDOW %d %d %d %d\n", g.windowX, g.windowY, g.windowW, g.windowH);
    std::printf("PICTURE %d %d %d %d\n", g.picture.x, g.picture.y, g.picture.w, g.picture.h);
    std::fflush(stdout);

    m.SetVideoMode(GraphicsMode);
    m.SetPaletteEntry(0, 0, 0, 0);
    m.SetPaletteEntry(1, 63, 0, 0);
    m.SetPaletteEntry(2, 0, 63, 0);
    m.SetPaletteEntry(3, 32, 16, 48);
    m.SetPaletteEntry(4, 63, 63, 63);
    static ScreenPage work{};
    ClipRect clip;
    DrawTestPicture(clip, work.data());
    WaitRetrace(m, 1);
    PresentFrame(m, work.data());
    Shot(m, "graphics");
    if (!WaitForScript(m)) return 1;

    // No new copy of the page: the palette alone changes what is on screen.
    m.SetPaletteEntry(1, 0, 0, 63);
    m.SetPaletteEntry(3, 63, 32, 0);
    Shot(m, "palette");
    if (!WaitForScript(m)) return 1;

    m.SetVideoMode(TextMode);
    m.ClearText();
    m.SetTextColour(15, 1);
    m.PrintText(std::string(80, ' '));
    m.SetTextCursor(1, 35);
    m.PrintText("ZULAN v0.42");
    m.EndTextLine();
    m.SetTextColour(7, 0);
    m.PrintText("Keyboard handler...");
    m.EndTextLine();
    m.PrintText("Mouse init... No mouse found!  Who needs mouse anyway :)?");
    m.EndTextLine();
    Shot(m, "text");
    if (!WaitForScript(m)) return 1;

    // Half way through a fade to black: the text darkens with the DAC.
    m.SetPaletteEntry(1, 0, 0, 21);
    m.SetPaletteEntry(63, 32, 32, 32);
    Shot(m, "fade");
    if (!WaitForScript(m)) return 1;
    return 0;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Cpu(double seconds) {
    SdlOptions options;
    options.textEcho = nullptr;
    SdlMachine m(options);
    m.SetVideoMode(GraphicsMode);
    for (int i = 0; i < 256; ++i)
        m.SetPaletteEntry(static_cast<uint8_t>(i), static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i >> 2) & 63),
                          static_cast<uint8_t>(63 - (i & 63)));
    static ScreenPage work{};
    ClipRect clip;
    auto frame = [&](uint64_t k) {
        // Every frame differs, as in the game, so every one goes out to the window.
        FillBytes(work.data(), static_cast<uint8_t>(k), 0);
        int16_t x = static_cast<int16_t>(k % 280);
        for (int16_t y = 50; y < 150; ++y) FillSpan(clip, work.data(), x, y, 40, static_cast<uint8_t>(k + 128));
        WaitRetrace(m, 1);
        PresentFrame(m, work.data());
        m.Pump();
    };
    uint64_t k = 0;
    auto warm = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < warm) frame(k++);

    uint64_t presents = m.Presents();
    double cpu = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::duration<double>(seconds);
    uint64_t frames = 0;
    while (std::chrono::steady_clock::now() < end) {
        frame(k++);
        ++frames;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double used = CpuSeconds() - cpu;
    SdlMachine::Geometry g = m.GetGeometry();
    std::printf("renderer=%s window=%dx%d seconds=%.2f frames=%llu presents=%llu cpu_percent=%.1f\n",
                m.RendererName().c_str(), g.windowW, g.windowH, wall, static_cast<unsigned long long>(frames),
                static_cast<unsigned long long>(m.Presents() - presents), 100.0 * used / wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 2 && std::strcmp(argv[1], "display") == 0) return Display();
        if (argc >= 3 && std::strcmp(argv[1], "cpu") == 0) return Cpu(std::atof(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan_xvfb_probe: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: zulan_xvfb_probe display | cpu SECONDS\n");
    return 2;
}
