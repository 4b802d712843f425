#include "hosts/sdl/presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "hosts/sdl/renderer_choice.h"
#include "platform/screen.h"

namespace zulan {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

bool SameRect(const OutputRect& a, const OutputRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// The window's size as its window system has it, in pixels and in the points its mouse events
// count. Under X11 both are the X window's own size, asked of the X server: SDL's idea of it is
// what was asked for, granted or not.
void WindowSizes(SDL_Window* window, int& pixelsW, int& pixelsH, int& pointsW, int& pointsH) {
    SDL_GetWindowSizeInPixels(window, &pixelsW, &pixelsH);
    SDL_GetWindowSize(window, &pointsW, &pointsH);
#if defined(SDL_VIDEO_DRIVER_X11) && ZULAN_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes{};
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) && attributes.width > 0 &&
        attributes.height > 0) {
        pixelsW = pointsW = attributes.width;
        pixelsH = pointsH = attributes.height;
    }
#endif
}

}  // namespace

Presenter::Presenter(SDL_Window* window, const std::string& renderer, Fit fit) : window_(window), fit_(fit) {
    if (NamesWindowSurface(renderer)) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        // The scaler writes whole 32-bit pixels; a window of another depth goes through SDL's
        // software renderer, which converts.
        if (surface && surface->format->BytesPerPixel == 4) {
            surface_ = surface;
            name_ = WindowSurfaceName;
        } else {
            MakeRenderer(MatchRenderDriver("software", RenderDrivers()));
        }
    } else {
        std::vector<std::string> drivers = RenderDrivers();
        int index = MatchRenderDriver(renderer, drivers);
        if (index < 0)
            throw std::runtime_error("no renderer \"" + renderer + "\" here; there are: " + RendererNames(drivers));
        MakeRenderer(index);
    }
    Resized();
}

Presenter::~Presenter() = default;

void Presenter::MakeRenderer(int index) {
    renderer_.reset(SDL_CreateRenderer(window_, index, 0));
    if (!renderer_) Fail("cannot draw into the window");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    name_ = info.name ? info.name : "";
    // Textures in the window's own format when the renderer takes it, so copying them to the
    // window converts nothing.
    Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
    Uint32 pixelFormat = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_BYTESPERPIXEL(windowFormat) == 4 && !SDL_ISPIXELFORMAT_FOURCC(windowFormat)) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == windowFormat) pixelFormat = windowFormat;
    }
    textureFormat_.reset(SDL_AllocFormat(pixelFormat));
    if (!textureFormat_) Fail("no pixel format");
}

void Presenter::MakeTexture(int width, int height) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), textureFormat_->format, SDL_TEXTUREACCESS_STREAMING, width,
                                     height));
    if (!texture_) Fail("cannot make the picture's texture");
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    staging_.assign(static_cast<size_t>(width) * height, 0);
    textureW_ = width;
    textureH_ = height;
}

void Presenter::Resized() {
    int width = 0, height = 0;
    WindowSizes(window_, width, height, pointsW_, pointsH_);
    int drawW = 0, drawH = 0;
    if (renderer_) {
        if (SDL_GetRendererOutputSize(renderer_.get(), &drawW, &drawH) != 0) drawW = width, drawH = height;
    } else {
        // A new size brings a new window surface, which may be larger than the window really is.
        surface_ = SDL_GetWindowSurface(window_);
        if (surface_ && surface_->format->BytesPerPixel == 4) {
            drawW = surface_->w;
            drawH = surface_->h;
        } else {
            surface_ = nullptr;
        }
    }
    outputW_ = std::min(width, drawW);
    outputH_ = std::min(height, drawH);
    whole_ = true;
}

void Presenter::Redraw(bool deviceReset) {
    whole_ = true;
    // A reset device loses its textures.
    if (deviceReset) texture_.reset();
}

void Presenter::PointToPixel(int x, int y, int& px, int& py) const {
    // Window coordinates may be in points while the output counts pixels (high-density screens).
    px = pointsW_ > 0 ? static_cast<int>(static_cast<long long>(x) * outputW_ / pointsW_) : x;
    py = pointsH_ > 0 ? static_cast<int>(static_cast<long long>(y) * outputH_ / pointsH_) : y;
}

void Presenter::SetPalette(const uint8_t* dac, uint32_t version) {
    if (version == coloursVersion_) return;
    std::memcpy(dac_.data(), dac, dac_.size());
    coloursVersion_ = version;
    coloursFormat_ = 0;
}

void Presenter::MapColours(uint32_t format) {
    if (coloursFormat_ == format) return;
    SDL_PixelFormat* mapping = surface_ ? surface_->format : textureFormat_.get();
    MapDac(dac_.data(), colours_.data(),
           [mapping](uint8_t r, uint8_t g, uint8_t b) { return SDL_MapRGB(mapping, r, g, b); });
    coloursFormat_ = format;
}

bool Presenter::Show(const uint8_t* pixels, int width, int height, const uint8_t* changedRows) {
    OutputRect picture = FitPicture(fit_, outputW_, outputH_, width, height);
    if (picture.w <= 0 || picture.h <= 0) return false;
    if (!renderer_ && !surface_) {
        Resized();
        return false;
    }
    // The bars round the picture need drawing only when the picture has moved or the window's
    // contents went; a new palette or mode draws the picture's rows, all of them, and no more.
    const bool whole = whole_ || width != shownWidth_ || !SameRect(picture, shownRect_);
    if (whole) changedRows = nullptr;
    MapColours(surface_ ? surface_->format->format : textureFormat_->format);
    PictureScaler& scaler = width == 320 ? graphicsScaler_ : textScaler_;
    bool exact = fit_ == Fit::WholeMultiple;
    if (!scaler.ConfiguredFor(width, height, picture.w, picture.h, exact))
        scaler.Configure(width, height, picture.w, picture.h, exact);
    bool shown = renderer_ ? ShowWithRenderer(pixels, scaler, picture, changedRows)
                           : ShowOnSurface(pixels, scaler, picture, changedRows, whole);
    if (!shown) return false;
    whole_ = false;
    shownRect_ = picture;
    shownWidth_ = width;
    return true;
}

namespace {
constexpr int MaxRuns = 8;
}

bool Presenter::ShowOnSurface(const uint8_t* pixels, PictureScaler& scaler, const OutputRect& picture,
                              const uint8_t* changedRows, bool whole) {
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
    if (whole) std::memset(surface_->pixels, 0, static_cast<size_t>(surface_->pitch) * surface_->h);
    auto* at = static_cast<uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(picture.y) * surface_->pitch +
               static_cast<std::ptrdiff_t>(picture.x) * 4;
    PictureScaler::RowRun runs[MaxRuns];
    int count = 1;
    runs[0] = PictureScaler::RowRun{0, picture.h};
    if (changedRows)
        count = scaler.ScaleChanged(pixels, colours_.data(), at, surface_->pitch, changedRows, runs, MaxRuns);
    else
        scaler.Scale(pixels, colours_.data(), at, surface_->pitch);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    SDL_Rect rects[MaxRuns];
    for (int i = 0; i < count; ++i) rects[i] = SDL_Rect{picture.x, picture.y + runs[i].first, picture.w, runs[i].count};
    int failed = 0;
    if (whole) failed = SDL_UpdateWindowSurface(window_);
    else if (count > 0) failed = SDL_UpdateWindowSurfaceRects(window_, rects, count);
    if (failed) {
        // The surface went with a change of size not yet seen; the next retrace draws again.
        Resized();
        return false;
    }
    return true;
}

bool Presenter::ShowWithRenderer(const uint8_t* pixels, PictureScaler& scaler, const OutputRect& picture,
                                 const uint8_t* changedRows) {
    if (!texture_ || textureW_ != picture.w || textureH_ != picture.h) {
        MakeTexture(picture.w, picture.h);
        changedRows = nullptr;
    }
    const int pitch = picture.w * 4;
    if (changedRows) {
        PictureScaler::RowRun runs[MaxRuns];
        int count = scaler.ScaleChanged(pixels, colours_.data(), staging_.data(), pitch, changedRows, runs, MaxRuns);
        for (int i = 0; i < count; ++i) {
            SDL_Rect rows{0, runs[i].first, picture.w, runs[i].count};
            SDL_UpdateTexture(texture_.get(), &rows, staging_.data() + static_cast<size_t>(runs[i].first) * picture.w,
                              pitch);
        }
    } else {
        scaler.Scale(pixels, colours_.data(), staging_.data(), pitch);
        SDL_UpdateTexture(texture_.get(), nullptr, staging_.data(), pitch);
    }
    // A renderer's window is drawn whole each time: black, then the picture one to one.
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_Rect target{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
    SDL_RenderPresent(renderer_.get());
    return true;
}

}  // namespace zulan
