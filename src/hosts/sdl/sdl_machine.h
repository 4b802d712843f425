#pragma once
// The real machine: an SDL2 window that shows the display page (or the text screen) through the
// live palette, the keyboard and game pads as set-1 bytes, the mouse, and a clock that sleeps
// between retraces. SDL's own types stay inside the .cpp files, so including this header brings
// no SDL header along.
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/machine_base.h"
#include "platform/shown_picture.h"
#include "platform/retrace_timeline.h"
#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/sdl_handles.h"
#include "platform/text_glyphs.h"

union SDL_Event;

namespace zulan {

class Gamepads;
class Presenter;

struct SdlOptions {
    int scale = 3;  // window of 320 * scale x 240 * scale
    bool fullscreen = false;
    bool mouse = true;
    // Whole multiples of the game's pixels, square, without the 4:3 correction.
    bool exactScale = false;
    bool gamepads = true;
    int firstPadPlayer = 0;  // the player (0 or 1) the first pad steers; the second pad the other
    // Losing the focus in a round presses Pause.
    bool pauseOnFocusLoss = true;
    // The key code of a player's direction (0 up, 1 left, 2 down, 3 right), asked each time a pad
    // presses it, so the pads follow the keys as the players assign them. 0: no key.
    std::function<int(int player, int direction)> playerKey;
    // How the picture reaches the window: "" (or "auto", "surface") the window's own pixels, else
    // the SDL renderer of that name; SDL_RENDER_DRIVER names one when this does not.
    std::string renderer;
    std::string commandLine;
    std::FILE* textEcho = stdout;
    // How the player is told what must be known before the window closes; by default SDL's
    // message box over the window. Tests put their own here.
    std::function<void(SDL_Window* window, const std::string& message)> tellPlayer;
};

// The window's settings as the command line gives them (the pads' keys and the echo aside).
SdlOptions WindowOptions(const CommandLineOptions& options);

// Tests and benchmarks may stand around it (frames counted, a plan driven from each frame).
class SdlMachine : public MachineBase {
public:
    // Opens the window; throws std::runtime_error when SDL cannot.
    explicit SdlMachine(const SdlOptions& options);
    ~SdlMachine() override;
    SdlMachine(const SdlMachine&) = delete;
    SdlMachine& operator=(const SdlMachine&) = delete;

    void WaitRetrace() override;
    void FrameShown() override;
    uint8_t LockLights() override;
    void Pump() override;
    uint64_t MonotonicNanos() override;
    TimeOfDay GetTimeOfDay() override;
    void SleepNanos(uint64_t nanos) override;
    void RoundInPlay(bool inPlay) override { roundInPlay_ = inPlay; }
    void TellPlayer(const std::string& message) override;

    // Where the window and the picture in it are, and how many pictures went to the window.
    struct Geometry {
        int windowX = 0, windowY = 0, windowW = 0, windowH = 0;
        int outputW = 0, outputH = 0;
        OutputRect picture;
        bool fullscreen = false;
    };
    Geometry GetGeometry();
    uint64_t Presents() const { return presents_; }
    uint64_t FramesBuilt() const { return framesBuilt_; }
    // The player each open game pad steers, in the order the pads came.
    std::vector<int> GamepadPlayers() const;
    // How the picture reaches the window: "surface" (the window's own pixels) or the SDL
    // renderer's name ("opengl", "software", ...).
    const std::string& RendererName() const;

    // Unpaced frames are built at most this many times a retrace, on a fixed rhythm: enough that
    // the worms, whose steps are timed by the clock, step at even times, and no more, as only one
    // frame a retrace can be shown.
    static constexpr int FramesPerRetrace = 8;

private:
    uint64_t Now() const;
    void SleepUntil(uint64_t nanos);
    void HandleEvents();
    void HandleEvent(const SDL_Event& event);
    void KeyEvent(int scancode, bool down, bool repeat, uint16_t modifiers);
    void ReleaseHeldKeys();
    void FocusLost();
    void PointerAt(int windowX, int windowY);
    void MaybePresent();
    void Present(uint64_t tick);
    void UpdateLayout();
    void ToggleFullscreen();
    uint64_t SlotAt(uint64_t nanos) const;
    uint64_t SlotTime(uint64_t slot) const;

    SdlOptions options_;
    SdlVideo video_;
    WindowHandle window_;
    std::unique_ptr<Presenter> presenter_;

    std::chrono::steady_clock::time_point start_;
    RetraceTimeline timeline_{0};

    // What the window shows, to tell when it needs a new picture.
    ShownPicture shown_;
    std::array<uint8_t, TextPixelHeight> changedRows_{};
    std::vector<uint8_t> textPixels_, shownTextPixels_;
    bool layoutChanged_ = true;
    uint64_t presents_ = 0;

    // Frames: how many were built, and the rhythm slot of the last one.
    uint64_t framesBuilt_ = 0;
    uint64_t lastFrameSlot_ = 0;
    // A round in play (the game says so) pauses when the window loses the keyboard, unless the
    // window itself has just gone to or from full screen.
    bool roundInPlay_ = false;
    uint64_t lastToggleNanos_ = 0;

    uint64_t lastEventsNanos_ = 0;
    uint64_t lastProgressNanos_ = 0;
    int pollsSinceProgress_ = 0;
    bool quitPending_ = false;
    bool quitSent_ = false;

    std::array<bool, 512> held_{};
    std::array<bool, 512> swallowed_{};
    std::unique_ptr<Gamepads> pads_;
};

}  // namespace zulan
