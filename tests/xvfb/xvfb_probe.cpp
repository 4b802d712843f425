// Drives the real SDL window for the Xvfb checks: draws known pictures and tells the script when
// to take a screenshot ("display", and "stripes" for even pixels), feeds it events ("input"),
// counts the pictures that reach the window ("frames"), takes Alt+Enter ("fullscreen"), or
// tells how it draws and whether OpenGL came with it ("renderer"). What the window costs in CPU time is measured by
// bench/window_cpu.sh.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "gfx/page.h"
#include "window_pc.h"
#include "window_driving.h"

namespace {

using namespace zulan;
using windowdriving::PushKey;
using windowdriving::PushWindowEvent;
using windowdriving::MovingPicture;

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

// The test picture in its colours: black, red, green, a purple of odd levels, white.
void ShowTestPicture(SdlMachine& m) {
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
}

int Display() {
    SdlOptions options;
    SdlMachine m(options);
    SdlMachine::Geometry g = m.GetGeometry();
    std::printf("RENDERER %s\n", m.RendererName().c_str());
    std::printf("WINDOW %d %d %d %d\n", g.windowX, g.windowY, g.windowW, g.windowH);
    std::printf("PICTURE %d %d %d %d\n", g.picture.x, g.picture.y, g.picture.w, g.picture.h);
    std::fflush(stdout);

    ShowTestPicture(m);
    Shot(m, "graphics");
    if (!WaitForScript(m)) return 1;

    // A few rows change and the rest stay: only those are drawn again, and the rest still show.
    static ScreenPage next{};
    ClipRect clip;
    DrawTestPicture(clip, next.data());
    for (int16_t y = 40; y < 60; ++y) FillSpan(clip, next.data(), 40, y, 60, 3);
    WaitRetrace(m, 1);
    PresentFrame(m, next.data());
    Shot(m, "rows");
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

// Every game row and column told apart: rows alternate white and black on the left half, columns
// on the right half, so a shot shows how many screen rows and columns each one covers.
int Stripes(bool exact) {
    SdlOptions options;
    options.exactScale = exact;
    SdlMachine m(options);
    m.SetVideoMode(GraphicsMode);
    m.SetPaletteEntry(0, 0, 0, 0);
    m.SetPaletteEntry(1, 63, 63, 63);
    static ScreenPage work{};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) work[320 * y + x] = static_cast<uint8_t>(x < 160 ? (y & 1) == 0 : (x & 1) == 0);
    WaitRetrace(m, 1);
    PresentFrame(m, work.data());
    SdlMachine::Geometry g = m.GetGeometry();
    std::printf("RENDERER %s\n", m.RendererName().c_str());
    std::printf("WINDOW %d %d %d %d\n", g.windowX, g.windowY, g.windowW, g.windowH);
    std::printf("PICTURE %d %d %d %d\n", g.picture.x, g.picture.y, g.picture.w, g.picture.h);
    Shot(m, exact ? "exact" : "sharp");
    return WaitForScript(m) ? 0 : 1;
}

// Whether an OpenGL driver is mapped into this process, and how much memory it holds.
bool OpenGlLoaded() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* lib : {"libGLX_mesa", "swrast_dri", "libLLVM", "libGLdispatch", "_dri.so"})
            if (line.find(lib) != std::string::npos) return true;
    return false;
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The way the window draws, named as the player names it (nothing: the game's default): which
// it is, whether an OpenGL driver came with it, and the memory it holds.
int Renderer(const char* named) {
    SdlOptions options;
    options.renderer = named ? named : "";
    SdlMachine m(options);
    m.SetVideoMode(GraphicsMode);
    m.FrameShown();
    std::printf("RENDERER %s\n", m.RendererName().c_str());
    std::printf("OPENGL_LOADED %s\n", OpenGlLoaded() ? "yes" : "no");
    std::printf("RESIDENT_KB %ld\n", ResidentKb());
    return 0;
}

// The test picture in a window that the script sends to and from full screen with Alt+Enter, as
// a player would: each time the window has taken the change (or found it cannot) it says so, and
// the script judges the picture against the window's real size.
int FullScreen() {
    SdlOptions options;
    SdlMachine m(options);
    ShowTestPicture(m);
    bool full = m.GetGeometry().fullscreen;
    std::printf("READY\n");
    std::fflush(stdout);
    for (;;) {
        m.WaitRetrace();
        try {
            m.Pump();
        } catch (const QuitRequest&) {
            return 0;
        }
        if (m.GetGeometry().fullscreen != full) {
            full = !full;
            // A few retraces for the window to draw its new picture.
            WaitRetrace(m, 4);
            SdlMachine::Geometry g = m.GetGeometry();
            std::printf("FULLSCREEN %d %d %d %d %d\n", full ? 1 : 0, g.picture.x, g.picture.y, g.picture.w,
                        g.picture.h);
            std::fflush(stdout);
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 0) > 0) return 0;
    }
}

struct ByteRecorder : ScanByteSink {
    void OnScanByte(uint8_t byte) override { bytes.push_back(byte); }
    std::vector<uint8_t> bytes;
};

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

    int16_t buttons = 0;
    Expect(m.ResetMouse(buttons) == -1 && buttons == 2, "a mouse with two buttons");
    PushMouse(SDL_MOUSEMOTION, 480, 361);
    settle();
    MouseReading at = m.ReadMouse();
    Expect(at.column == 320 && at.row == 100,
           "window centre is driver (320, 100): " + std::to_string(at.column) + "," + std::to_string(at.row));
    PushMouse(SDL_MOUSEBUTTONDOWN, 959, 719, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEBUTTONUP, 959, 719, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEBUTTONDOWN, 959, 719, SDL_BUTTON_RIGHT);
    settle();
    at = m.ReadMouse();
    Expect(at.column == 638 && at.row == 199 && at.buttons == 2,
           "bottom right corner, right button down: " + std::to_string(at.column) + "," + std::to_string(at.row) +
               " buttons " + std::to_string(at.buttons));
    Expect(m.MousePresses(0) == 1, "one left press");
    Expect(m.MouseReleases(0) == 1, "one left release");

    // Alt+Enter is the window's: the game sees Alt, never the Enter.
    PushKey(SDL_SCANCODE_LALT, true, false, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, true, true, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
    PushKey(SDL_SCANCODE_LALT, false);
    sent({0x38, 0xB8}, "Alt+Enter");
    // What full screen then looks like is xvfb_fullscreen.sh's to judge, against the real window.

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

// What the window does, judged on counts that a busy machine cannot change: every frame paced by
// the retrace reaches the window; a still picture is not sent again; frames shown without waiting
// for the retrace reach the window at most once a retrace and are held to one a millisecond; a
// loop that only polls naps instead of spinning. A slower machine only makes the clock run further
// between the counts, which none of these bounds minds.
int Frames() {
    SdlOptions options;
    SdlMachine m(options);
    SdlMachine::Geometry g = m.GetGeometry();
    Expect(g.windowW == 960 && g.windowH == 720,
           "the window is 960x720: " + std::to_string(g.windowW) + "x" + std::to_string(g.windowH));
    m.SetVideoMode(GraphicsMode);
    MovingPicture::SetPalette(m);
    static ScreenPage work{};
    // Every frame differs from the one before, as in the game.
    MovingPicture picture;
    auto draw = [&] { picture.Draw(work.data()); };
    auto count = [](uint64_t n) { return std::to_string(n); };
    // The window's first pictures (shown, exposed) go out before the counting starts.
    for (int i = 0; i < 10; ++i) {
        draw();
        WaitRetrace(m, 1);
        PresentFrame(m, work.data());
    }

    // A window event may put one picture in between, which moves the frames after it one retrace on.
    constexpr uint64_t Paced = 70;
    uint64_t before = m.Presents();
    for (uint64_t i = 0; i < Paced; ++i) {
        draw();
        WaitRetrace(m, 1);
        PresentFrame(m, work.data());
        m.Pump();
    }
    uint64_t presents = m.Presents() - before;
    Expect(presents + 1 >= Paced && presents <= Paced + 1,
           count(Paced) + " frames at the retrace, " + count(presents) + " pictures in the window");

    before = m.Presents();
    for (int i = 0; i < 70; ++i) {
        WaitRetrace(m, 1);
        m.Pump();
    }
    presents = m.Presents() - before;
    Expect(presents <= 1, "a still picture for 70 retraces: " + count(presents) + " picture(s) in the window");

    constexpr uint64_t Unpaced = 300;
    before = m.Presents();
    uint64_t start = m.MonotonicNanos();
    for (uint64_t i = 0; i < Unpaced; ++i) {
        draw();
        PresentFrame(m, work.data());
        m.Pump();
    }
    uint64_t elapsed = m.MonotonicNanos() - start;
    presents = m.Presents() - before;
    // The retraces the run spanned, at 70.086 a second, counting the ones it began and ended in.
    uint64_t retraces = elapsed * 70086 / 1000000000000ull + 2;
    Expect(presents <= retraces, count(Unpaced) + " frames without waiting: " + count(presents) +
                                     " pictures in at most " + count(retraces) + " retraces");
    Expect(elapsed >= (Unpaced - 1) * 1000000, count(Unpaced) + " frames without waiting take " +
                                                   count(elapsed / 1000000) + " ms, a millisecond each at least");

    // Polling with nothing to do: once the loop has gone a while without a frame or a wait, every
    // poll naps a quarter of a millisecond.
    uint64_t idleFrom = m.MonotonicNanos();
    while (m.MonotonicNanos() - idleFrom < 20000000) m.Pump();
    constexpr uint64_t Polls = 1000;
    start = m.MonotonicNanos();
    for (uint64_t i = 0; i < Polls; ++i) m.Pump();
    elapsed = m.MonotonicNanos() - start;
    Expect(elapsed >= Polls * 250000,
           count(Polls) + " idle polls take " + count(elapsed / 1000000) + " ms: the loop naps, it does not spin");
    std::printf("DONE %d\n", failures);
    std::fflush(stdout);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 2 && std::strcmp(argv[1], "display") == 0) return Display();
        if (argc >= 2 && std::strcmp(argv[1], "input") == 0) return Input();
        if (argc >= 2 && std::strcmp(argv[1], "frames") == 0) return Frames();
        if (argc >= 2 && std::strcmp(argv[1], "renderer") == 0) return Renderer(argc >= 3 ? argv[2] : nullptr);
        if (argc >= 2 && std::strcmp(argv[1], "fullscreen") == 0) return FullScreen();
        if (argc >= 2 && std::strcmp(argv[1], "stripes") == 0) return Stripes(argc >= 3 && std::strcmp(argv[2], "exact") == 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan_xvfb_probe: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: zulan_xvfb_probe display | input | frames | stripes [exact] | fullscreen | renderer [NAME]\n");
    return 2;
}
