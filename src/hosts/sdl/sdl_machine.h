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

#include "platform/machine_base.h"
#include "platform/shown_picture.h"
#include "platform/retrace_timeline.h"
#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/picture_scaler.h"
#include "platform/text_glyphs.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_PixelFormat;
union SDL_Event;

namespace zulan {

class Gamepads;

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
    // Tests and benchmarks: called each time the game has shown a frame.
    std::function<void()> frameShown;
    std::string commandLine;
    std::FILE* textEcho = stdout;
    // How the player is told what must be known before the window closes; by default SDL's
    // message box over the window. Tests put their own here.
    std::function<void(SDL_Window* window, const std::string& message)> tellPlayer;
};

class SdlMachine final : public MachineBase {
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
    };
    Geometry GetGeometry();
    uint64_t Presents() const { return presents_; }
    uint64_t FramesBuilt() const { return framesBuilt_; }
    // The player each open game pad steers, in the order the pads came.
    std::vector<int> GamepadPlayers() const;
    // How the picture reaches the window: "window surface" (the game draws the window's pixels
    // itself) or the SDL renderer's name ("opengl", "software", ...).
    const std::string& RendererName() const { return rendererName_; }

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
    bool PresentOnSurface(const uint8_t* pixels, int width, int height, const OutputRect& picture,
                          const uint8_t* changedRows);
    void PresentWithRenderer(const uint8_t* pixels, int width, int height, const OutputRect& picture);
    void UpdateLayout();
    void UpdateColourTable(const SDL_PixelFormat* format);
    void ToggleFullscreen();
    void CreateRenderer(const char* named);
    void DestroyRenderer();
    bool UseWindowSurface();
    void WriteStats(uint64_t now);
    uint64_t SlotAt(uint64_t nanos) const;
    uint64_t SlotTime(uint64_t slot) const;

    SdlOptions options_;
    Fit fit_ = Fit::FourByThree;
    SDL_Window* window_ = nullptr;

    // The game draws into the window's own pixels (no graphics card to do it for less)...
    SDL_Surface* surface_ = nullptr;
    PictureScaler graphicsScaler_, textScaler_;
    // ...or an SDL renderer enlarges the picture: sharp by a whole factor into `enlarged_`, then
    // filtered to the window.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* graphicsTexture_ = nullptr;  // 320 x 200
    SDL_Texture* textTexture_ = nullptr;      // 640 x 400
    SDL_Texture* enlarged_ = nullptr;
    int enlargedW_ = 0, enlargedH_ = 0;
    bool targetsWork_ = false;
    SDL_PixelFormat* textureFormat_ = nullptr;
    std::string rendererName_;

    std::chrono::steady_clock::time_point start_;
    RetraceTimeline timeline_{0};

    // What the window shows, to tell when it needs a new picture.
    ShownPicture shown_;
    std::array<uint8_t, TextPixelHeight> changedRows_{};
    std::vector<uint8_t> textPixels_, shownTextPixels_;
    std::array<uint32_t, 256> colours_{};
    uint32_t coloursVersion_ = ~0u;
    uint32_t coloursFormat_ = 0;
    bool layoutChanged_ = true;
    uint64_t presents_ = 0;
    OutputRect picture_;  // of the 320 x 200 mode, for the pointer
    OutputRect shownPicture_;
    int outputW_ = 0, outputH_ = 0;

    // Frames: how many were built, and the rhythm slot of the last one.
    uint64_t framesBuilt_ = 0;
    uint64_t lastFrameSlot_ = 0;
    // A round in play (the game says so) pauses when the window loses the keyboard, unless the
    // window itself has just gone to or from full screen.
    bool roundInPlay_ = false;
    uint64_t lastToggleNanos_ = 0;

    // Figures for the window benchmark: frames the game built and pictures that went out, written
    // ten times a second to the file named by ZULAN_WINDOW_STATS.
    std::string statsPath_, statsTemporary_;
    uint64_t nextStatsNanos_ = 0;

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
