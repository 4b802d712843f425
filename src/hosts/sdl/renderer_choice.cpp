/*
 * Tells whether a renderer name means the window's own surface or one of SDL's drivers, ignoring
 * case; RenderDrivers supplies the list that is matched and printed.
 */
#include "hosts/sdl/renderer_choice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace zulan {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    // Sizes go first: std::equal reads as many characters from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool NamesWindowSurface(std::string_view name) {
    return name.empty() || SameName(name, "auto") || SameName(name, WindowSurfaceName);
}

int MatchRenderDriver(std::string_view name, const std::vector<std::string>& drivers) {
    // An empty name would match an unnamed driver's entry, so WindowOptions rules it out through
    // NamesWindowSurface first.
    for (size_t i = 0; i < drivers.size(); ++i)
        if (SameName(name, drivers[i])) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> RenderDrivers() {
    std::vector<std::string> names;
    int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info{};
        // A failed query still adds an empty entry, keeping later indexes equal to SDL's: if
        // driver 0 fails, driver 1 stays at 1.
        names.emplace_back(SDL_GetRenderDriverInfo(i, &info) == 0 && info.name ? info.name : "");
    }
    return names;
}

std::string RendererNames(const std::vector<std::string>& drivers) {
    std::string names = WindowSurfaceName;
    for (const std::string& driver : drivers)
        if (!driver.empty()) names += ", " + driver;
    return names;
}

}  // namespace zulan
