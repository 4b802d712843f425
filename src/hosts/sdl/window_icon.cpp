#include "hosts/sdl/window_icon.h"

#include <SDL.h>

#include <array>
#include <cstdint>

#include "hosts/sdl/sdl_handles.h"

namespace zulan {

#if ZULAN_HAVE_WINDOW_ICON
namespace {
#include "window_icon_pixels.inc"
// Each of the icon's pixels a square of this many: window managers show icons of 48 to 64 pixels,
// and one enlarged by a whole factor keeps its hard edges.
constexpr int IconScale = 4;
}  // namespace

void SetWindowIcon(SDL_Window* window) {
    constexpr int Size = WindowIconSize * IconScale;
    static_assert(sizeof WindowIconPixels / sizeof WindowIconPixels[0] == WindowIconSize * WindowIconSize);
    static std::array<uint32_t, Size * Size> pixels;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            pixels[static_cast<size_t>(y * Size + x)] = WindowIconPixels[(y / IconScale) * WindowIconSize + x / IconScale];
    SurfaceHandle icon(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), Size, Size, 32, Size * 4, SDL_PIXELFORMAT_ARGB8888));
    if (icon) SDL_SetWindowIcon(window, icon.get());
}
#else
void SetWindowIcon(SDL_Window*) {}
#endif

}  // namespace zulan
