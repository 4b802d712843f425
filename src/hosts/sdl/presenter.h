#pragma once
// How the picture reaches the window, one way for every screen and every renderer: the game's own
// scaler (picture_scaler.h) enlarges the picture to the window, and the finished pixels go out
// through the window's own surface or, when the player names one, an SDL renderer
// (renderer_choice.h). Only the rows that changed since the last picture are drawn again.
//
// The window's size is taken from the window system itself whenever it may have changed: without
// a window manager, a full screen asked for is never granted although SDL takes it as done, and a
// picture fitted to SDL's idea of the size would show only its top-left part.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/sdl/letterbox.h"
#include "hosts/sdl/picture_scaler.h"
#include "hosts/sdl/sdl_handles.h"

namespace zulan {

class Presenter {
public:
    // Draws into `window` the way `renderer` names (see renderer_choice.h). Throws
    // std::runtime_error when there is no such renderer or it cannot draw.
    Presenter(SDL_Window* window, const std::string& renderer, Fit fit);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The window may have a new size: takes it again, and draws the whole window next time.
    void Resized();
    // The window's contents are lost (exposed, or the renderer's device reset): all of it again.
    void Redraw(bool deviceReset = false);

    // The palette: 256 DAC entries of six bits a channel, looked up again when `version` is new.
    void SetPalette(const uint8_t* dac, uint32_t version);
    // Shows `pixels`, width x height palette indices. `changedRows` (one flag a row, or null)
    // marks the rows that differ from the last picture shown in the same palette and size.
    // False when the window could not take it (a new size not yet seen): the next one draws all.
    bool Show(const uint8_t* pixels, int width, int height, const uint8_t* changedRows);

    // The window's size in pixels, and where the 320 x 200 screen lies in it.
    int OutputWidth() const { return outputW_; }
    int OutputHeight() const { return outputH_; }
    OutputRect ScreenRect() const { return FitPicture(fit_, outputW_, outputH_, 320, 200); }
    // A point of the window (from its mouse events) in output pixels.
    void PointToPixel(int x, int y, int& px, int& py) const;
    // "surface" or the SDL renderer's name ("opengl", "software", ...).
    const std::string& Name() const { return name_; }

private:
    void MakeRenderer(int index);
    void MakeTexture(int width, int height);
    bool ShowOnSurface(const uint8_t* pixels, PictureScaler& scaler, const OutputRect& picture,
                       const uint8_t* changedRows, bool whole);
    bool ShowWithRenderer(const uint8_t* pixels, PictureScaler& scaler, const OutputRect& picture,
                          const uint8_t* changedRows);

    SDL_Window* window_;
    Fit fit_;
    std::string name_;
    // The window's own pixels (owned by the window), or a renderer with a texture of the picture's size.
    SDL_Surface* surface_ = nullptr;
    RendererHandle renderer_;
    TextureHandle texture_;
    PixelFormatHandle textureFormat_;
    std::vector<uint32_t> staging_;
    int textureW_ = 0, textureH_ = 0;

    PictureScaler graphicsScaler_, textScaler_;
    std::array<uint32_t, 256> colours_{};
    uint32_t coloursVersion_ = ~0u;
    uint32_t coloursFormat_ = 0;
    std::array<uint8_t, 768> dac_{};
    void MapColours(uint32_t format);

    int outputW_ = 0, outputH_ = 0;
    // Window points per output pixel, as a ratio, for the pointer.
    int pointsW_ = 0, pointsH_ = 0;
    bool whole_ = true;
    OutputRect shownRect_;
    int shownWidth_ = 0;
};

}  // namespace zulan
