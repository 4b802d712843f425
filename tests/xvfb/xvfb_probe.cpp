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

#include <SDL.h>

#include <vector>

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

struct ByteRecorder : ScanByteSink {
    void OnScanByte(uint8_t byte) override { bytes.push_back(byte); }
    std::vector<uint8_t> bytes;
};

void PushKey(SDL_Scancode scancode, bool down, bool repeat = false, uint16_t mods = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
}

void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

void PushMouse(Uint32 type, int x, int y, Uint8 button = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

int failures = 0;

void Expect(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

// Events pushed into SDL's queue as the window system would send them, through the machine's
// own event handling.
int Input() {
    SdlOptions options;
    options.textEcho = nullptr;
    SdlMachine m(options);
    ByteRecorder keys;
    m.SetScanByteSink(&keys);
    auto settle = [&] {
        WaitRetrace(m, 2);
        m.Pump();
    };
    auto sent = [&](const std::vector<uint8_t>& expected, const char* what) {
        settle();
        Expect(keys.bytes == expected, std::string(what) + ": " + Hex(keys.bytes));
        keys.bytes.clear();
    };
    settle();
    keys.bytes.clear();

    PushKey(SDL_SCANCODE_UP, true);
    PushKey(SDL_SCANCODE_UP, true, true);
    PushKey(SDL_SCANCODE_UP, false);
    sent({0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8}, "grey Up: make, repeated make, break");
    PushKey(SDL_SCANCODE_PAUSE, true);
    PushKey(SDL_SCANCODE_PAUSE, false);
    sent({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, "Pause: six bytes, nothing on release");
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_RCTRL, true);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    sent({0x1E, 0xE0, 0x1D, 0x9E, 0xE0, 0x9D}, "losing focus lets go of held keys");

    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    m.MouseCall(ax, bx, cx, dx);
    Expect(ax == -1 && bx == 2, "a mouse with two buttons");
    PushMouse(SDL_MOUSEMOTION, 480, 361);
    settle();
    ax = 3;
    m.MouseCall(ax, bx, cx, dx);
    Expect(cx == 320 && dx == 100, "window centre is driver (320, 100): " + std::to_string(cx) + "," + std::to_string(dx));
    PushMouse(SDL_MOUSEBUTTONDOWN, 959, 719, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEBUTTONUP, 959, 719, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEBUTTONDOWN, 959, 719, SDL_BUTTON_RIGHT);
    settle();
    ax = 3;
    m.MouseCall(ax, bx, cx, dx);
    Expect(cx == 638 && dx == 199 && bx == 2, "bottom right corner, right button down: " + std::to_string(cx) + "," +
                                                  std::to_string(dx) + " buttons " + std::to_string(bx));
    ax = 5, bx = 0;
    m.MouseCall(ax, bx, cx, dx);
    Expect(bx == 1, "one left press");
    ax = 6, bx = 0;
    m.MouseCall(ax, bx, cx, dx);
    Expect(bx == 1, "one left release");

    // Alt+Enter is the window's: the game sees Alt, never the Enter.
    PushKey(SDL_SCANCODE_LALT, true, false, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, true, true, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
    PushKey(SDL_SCANCODE_LALT, false);
    sent({0x38, 0xB8}, "Alt+Enter");
    for (int i = 0; i < 20; ++i) settle();
    SdlMachine::Geometry g = m.GetGeometry();
    std::printf("FULLSCREEN %d %d %d %d %d %d %d %d\n", g.windowX, g.windowY, g.outputW, g.outputH, g.picture.x,
                g.picture.y, g.picture.w, g.picture.h);
    Expect(g.outputW == 1280 && g.outputH == 1024, "full screen covers the screen");
    Expect(g.picture.x == 0 && g.picture.y == 32 && g.picture.w == 1280 && g.picture.h == 960,
           "the picture is letterboxed at 4:3");
    m.SetVideoMode(GraphicsMode);
    m.SetPaletteEntry(15, 63, 63, 63);
    std::fill_n(m.DisplayPage(), DisplayBytes, uint8_t{15});
    m.FrameShown();
    Shot(m, "fullscreen");
    if (!WaitForScript(m)) return 1;

    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    WaitRetrace(m, 2);
    bool first = false, second = false;
    try {
        m.Pump();
    } catch (const QuitRequest&) {
        first = true;
    }
    try {
        m.Pump();
    } catch (const QuitRequest&) {
        second = true;
    }
    Expect(first && !second, "closing the window is one quit request");
    std::printf("DONE %d\n", failures);
    std::fflush(stdout);
    return failures ? 1 : 0;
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

    // A loop that shows frames without waiting for the retrace, and one that only polls.
    presents = m.Presents();
    cpu = CpuSeconds();
    start = std::chrono::steady_clock::now();
    end = start + std::chrono::seconds(2);
    frames = 0;
    while (std::chrono::steady_clock::now() < end) {
        FillBytes(work.data(), static_cast<uint8_t>(k++), 0);
        PresentFrame(m, work.data());
        m.Pump();
        ++frames;
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("unpaced_frames_per_second=%.0f unpaced_presents_per_second=%.1f unpaced_cpu_percent=%.1f\n",
                frames / wall, (m.Presents() - presents) / wall, 100.0 * (CpuSeconds() - cpu) / wall);
    cpu = CpuSeconds();
    start = std::chrono::steady_clock::now();
    uint64_t polls = 0;
    uint64_t until = m.MonotonicNanos() + 2000000000ull;
    while (m.MonotonicNanos() < until) {
        m.Pump();
        ++polls;
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("busy_polls_per_second=%.0f busy_cpu_percent=%.1f\n", polls / wall,
                100.0 * (CpuSeconds() - cpu) / wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 2 && std::strcmp(argv[1], "display") == 0) return Display();
        if (argc >= 2 && std::strcmp(argv[1], "input") == 0) return Input();
        if (argc >= 3 && std::strcmp(argv[1], "cpu") == 0) return Cpu(std::atof(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan_xvfb_probe: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: zulan_xvfb_probe display | input | cpu SECONDS\n");
    return 2;
}
