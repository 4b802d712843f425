#pragma once
// The host of the desktop game: an SDL2 window that shows the PC's screen (the display page or
// the text screen) through the live palette, SDL's clock, the keyboard by its keys' places, the
// pointer and the game pads as they come, and waits that sleep between retraces. SDL's own types
// stay inside the .cpp files, so including this header brings no SDL header along.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/sdl_handles.h"
#include "platform/command_line.h"
#include "platform/host.h"
#include "platform/pacing.h"
#include "platform/shown_picture.h"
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
    // How the picture reaches the window: "" (or "auto", "surface") the window's own pixels, else
    // the SDL renderer of that name; SDL_RENDER_DRIVER names one when this does not.
    std::string renderer;
};

// The window's settings for a run, with what the command line says of the pads.
SdlOptions WindowOptions(const CommandLineOptions& options, const WindowSettings& settings);

class SdlHost final : public Host, private Pacing::Hooks {
public:
    // Opens the window; throws std::runtime_error when SDL cannot.
    explicit SdlHost(const SdlOptions& options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;
    // Whether the window is in full screen now (the player may have switched with Alt+Enter).
    bool Fullscreen() const;
    // The window's title ("Zulan"; a game over the network adds where it is played and the round trip).
    void SetTitle(const std::string& title);

    uint64_t MonotonicNanos() override { return Now(); }
    TimeOfDay GetTimeOfDay() override;
    void SleepUntil(uint64_t nanos) override { pacing_.SleepUntil(nanos); }
    void WaitRetrace() override { pacing_.WaitRetrace(); }
    void FrameShown() override;
    void Poll() override { pacing_.Poll(); }
    bool NextEvent(HostEvent& event) override;
    uint8_t LockLights() override;
    void Show(const Screen& screen) override;
    // A message box over the window, which waits for the player's OK.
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
    uint64_t FramesBuilt() const { return pacing_.FramesBuilt(); }
    // The player each open game pad steers, in the order the pads came.
    std::vector<int> GamepadPlayers() const;
    // How the picture reaches the window: "surface" (the window's own pixels) or the SDL
    // renderer's name ("opengl", "software", ...).
    const std::string& RendererName() const;

    // Unpaced frames are built at most this many times a retrace (see platform/pacing.h).
    static constexpr int FramesPerRetrace = 8;

private:
    // Pacing::Hooks: SDL's clock, a nap of the thread, and on waking the window's events and
    // the picture if it is due.
    uint64_t Now() override;
    void Nap(uint64_t nanos) override;
    void Service() override;

    void HandleEvent(const SDL_Event& event);
    void KeyEvent(int scancode, bool down, bool repeat, uint16_t modifiers);
    void FocusLost();
    void PointerAt(int windowX, int windowY);
    void Queue(const HostEvent& event) { events_.push_back(event); }
    void MaybePresent();
    void Present(uint64_t tick);
    void UpdateLayout();
    void ToggleFullscreen();

    SdlOptions options_;
    SdlVideo video_;
    WindowHandle window_;
    std::unique_ptr<Presenter> presenter_;
    Pacing pacing_;
    std::chrono::steady_clock::time_point start_;
    const Screen* screen_ = nullptr;

    // What the window shows, to tell when it needs a new picture.
    ShownPicture shown_;
    std::array<uint8_t, TextPixelHeight> changedRows_{};
    std::vector<uint8_t> textPixels_, shownTextPixels_;
    bool layoutChanged_ = true;
    uint64_t presents_ = 0;

    // The window itself going to or from full screen may take the keyboard away for a moment.
    uint64_t lastToggleNanos_ = 0;
    uint64_t lastEventsNanos_ = 0;
    bool closed_ = false;

    // Keys that belong to the window (Alt+Enter's Enter), kept from the game until they go up.
    std::array<bool, 512> swallowed_{};
    std::deque<HostEvent> events_;
    std::unique_ptr<Gamepads> pads_;
};

}  // namespace zulan
