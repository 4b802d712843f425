#pragma once
// Which way the picture goes to the window. The game enlarges its picture itself (even pixels,
// picture_scaler.h), so what is left is a copy of finished pixels: into the window's own surface
// (shared memory under X11, no driver loaded), which costs least with or without a graphics card
// and is the default; or through an SDL renderer the player names (`--renderer NAME`, or
// SDL_RENDER_DRIVER), for a window system where that suits better.
#include <string>
#include <string_view>
#include <vector>

namespace zulan {

// The name that asks for the window's own surface; an empty name or "auto" means it too.
inline constexpr const char* WindowSurfaceName = "surface";

// Whether `name` asks for the window's own surface rather than an SDL renderer.
bool NamesWindowSurface(std::string_view name);

// The place of `name` among SDL's render drivers `drivers` (any case), or -1.
int MatchRenderDriver(std::string_view name, const std::vector<std::string>& drivers);

// The render drivers this SDL has, in SDL's order (the index SDL_CreateRenderer takes).
std::vector<std::string> RenderDrivers();

// What a player may name: the window's surface and every render driver, for a message.
std::string RendererNames(const std::vector<std::string>& drivers);

}  // namespace zulan
