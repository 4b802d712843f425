#pragma once
// SDL's objects owned the C++ way: each handle frees its object when it goes, so no path out of a
// constructor or a resize leaves one behind. SDL's own types stay incomplete here.
#include <memory>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_PixelFormat;
struct SDL_Surface;

namespace zulan {

struct SdlFree {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
    void operator()(SDL_PixelFormat* format) const;
    void operator()(SDL_Surface* surface) const;
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlFree>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlFree>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlFree>;
using PixelFormatHandle = std::unique_ptr<SDL_PixelFormat, SdlFree>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlFree>;

// SDL itself, started with the video subsystem for as long as this lives.
class SdlVideo {
public:
    // Throws std::runtime_error when SDL cannot start.
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

}  // namespace zulan
