#pragma once
// The SDL window and how the PC's screen gets into it: the display page (or the text screen)
// through the live palette, scaled into the window's own pixels or by an SDL renderer. The host
// (sdl_host.h) says when to look; SDL's own types stay inside the .cpp files.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/picture_scaler.h"
#include "platform/screen.h"
#include "platform/shown_picture.h"
#include "platform/text_glyphs.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_PixelFormat;
union SDL_Event;

namespace zulan {

struct SdlWindowOptions {
    int scale = 3;  // window of 320 * scale x 240 * scale
    bool fullscreen = false;
    // Whole multiples of the game's pixels, square, without the 4:3 correction.
    bool exactScale = false;
};

class SdlWindow {
public:
    // Starts SDL's video and opens the window; throws std::runtime_error when SDL cannot.
    explicit SdlWindow(const SdlWindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The screen to show from now on.
    void Show(const Screen& screen) { screen_ = &screen; }
    // The game has shown a frame: the display page is worth comparing even within this retrace.
    void FrameHint() { shown_.FrameHint(); }
    // Shows the screen if it differs from what the window shows and no picture went out at this
    // retrace yet.
    void MaybePresent(uint64_t tick);
    // The window's own events (its size, exposure, a lost renderer).
    void Event(const SDL_Event& event);
    // A point of the window (SDL's window coordinates) on the 320 x 200 screen.
    void ScreenPoint(int windowX, int windowY, int& sx, int& sy) const;
    void ToggleFullscreen();
    // Figures for the window benchmark, ten times a second to the file named by ZULAN_WINDOW_STATS.
    void WriteStats(uint64_t now, uint64_t framesBuilt);

    // Where the window and the picture in it are, and how many pictures went to the window.
    struct Geometry {
        int windowX = 0, windowY = 0, windowW = 0, windowH = 0;
        int outputW = 0, outputH = 0;
        OutputRect picture;
    };
    Geometry GetGeometry();
    uint64_t Presents() const { return presents_; }
    // How the picture reaches the window: "window surface" (the game draws the window's pixels
    // itself) or the SDL renderer's name ("opengl", "software", ...).
    const std::string& RendererName() const { return rendererName_; }

private:
    void Present(uint64_t tick);
    bool PresentOnSurface(const uint8_t* pixels, int width, int height, const OutputRect& picture,
                          const uint8_t* changedRows);
    void PresentWithRenderer(const uint8_t* pixels, int width, int height, const OutputRect& picture);
    void UpdateLayout();
    void UpdateColourTable(const SDL_PixelFormat* format);
    void CreateRenderer(const char* named);
    void DestroyRenderer();
    bool UseWindowSurface();

    Fit fit_ = Fit::FourByThree;
    SDL_Window* window_ = nullptr;
    const Screen* screen_ = nullptr;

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

    std::string statsPath_, statsTemporary_;
    uint64_t nextStatsNanos_ = 0;
};

}  // namespace zulan
