#pragma once
// The real machine: an SDL2 window that shows the display page (or the text screen) through the
// live palette, the keyboard as set-1 bytes, the mouse, and a clock that sleeps between retraces.
// SDL's own types stay inside the .cpp, so including this header brings no SDL header along.
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine_base.h"
#include "platform/retrace_timeline.h"
#include "platform/sdl/letterbox.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_PixelFormat;
union SDL_Event;

namespace zulan {

struct SdlOptions {
    int scale = 3;  // window of 320 * scale x 240 * scale
    bool fullscreen = false;
    bool mouse = true;
    std::string commandLine;
    std::FILE* textEcho = stdout;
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

    // Where the window and the picture in it are, and how many pictures went to the window.
    struct Geometry {
        int windowX = 0, windowY = 0, windowW = 0, windowH = 0;
        int outputW = 0, outputH = 0;
        OutputRect picture;
    };
    Geometry GetGeometry();
    uint64_t Presents() const { return presents_; }
    // The name of the SDL renderer in use ("software", "opengl", ...).
    const std::string& RendererName() const { return rendererName_; }

private:
    uint64_t Now() const;
    void SleepUntil(uint64_t nanos);
    void HandleEvents();
    void HandleEvent(const SDL_Event& event);
    void KeyEvent(int scancode, bool down, bool repeat, uint16_t modifiers);
    void ReleaseHeldKeys();
    void PointerAt(int windowX, int windowY);
    void MaybePresent();
    void Present(uint64_t tick);
    void UpdateLayout();
    void UpdateColourTable();
    void ToggleFullscreen();
    void CreateRenderer();

    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* graphicsTexture_ = nullptr;  // 320 x 200
    SDL_Texture* textTexture_ = nullptr;      // 640 x 400
    SDL_PixelFormat* format_ = nullptr;
    uint32_t pixelFormat_ = 0;
    std::string rendererName_;

    std::chrono::steady_clock::time_point start_;
    RetraceTimeline timeline_{0};

    // What the window shows, to tell when it needs a new picture.
    std::array<uint8_t, DisplayBytes> shownPage_{};
    std::vector<uint8_t> textPixels_;
    std::array<uint32_t, 256> colours_{};
    uint32_t coloursVersion_ = ~0u;
    uint32_t shownDac_ = ~0u;
    uint32_t shownText_ = ~0u;
    uint16_t shownMode_ = 0xFFFF;
    bool shownCursor_ = false, shownBlink_ = false;
    bool layoutChanged_ = true;
    bool frameHint_ = false;
    uint64_t lastPresentTick_ = ~0ull;
    uint64_t lastCheckTick_ = ~0ull;
    uint64_t presents_ = 0;
    OutputRect picture_;
    int outputW_ = 0, outputH_ = 0;

    uint64_t lastEventsNanos_ = 0;
    uint64_t lastFrameNanos_ = 0;
    uint64_t lastProgressNanos_ = 0;
    int pollsSinceProgress_ = 0;
    bool quitPending_ = false;
    bool quitSent_ = false;

    std::array<bool, 512> held_{};
    std::array<bool, 512> swallowed_{};
};

}  // namespace zulan
