#include "hosts/sdl/sdl_handles.h"

#include <SDL.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>

namespace zulan {

void SdlFree::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void SdlFree::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void SdlFree::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
void SdlFree::operator()(SDL_PixelFormat* format) const { SDL_FreeFormat(format); }
void SdlFree::operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }

namespace {

// Whether there is a session bus for SDL's screen-saver and input-method calls to reach.
bool HaveSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0;
}

}  // namespace

SdlVideo::SdlVideo() {
    // With no session bus, D-Bus would start a bus daemon of its own (dbus-launch) that nothing
    // else listens to: the game starts no process, so SDL is told there is none.
    if (!HaveSessionBus()) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
}

SdlVideo::~SdlVideo() { SDL_Quit(); }

}  // namespace zulan
