#pragma once
// What every screen shares: the machine and its platform services, the drawing state, the two
// off-screen pages, what start-up left behind, the high scores and the message line. The game
// and the shell build on it (Game, then Zulan); the services need nothing more.
#include "services/services_state.h"
#include "services/shared_state.h"
#include "gfx/graphics.h"
#include "gfx/page.h"
#include "files/places.h"
#include "platform/cache_line.h"
#include "platform/platform.h"

namespace zulan {

struct Services {
    explicit Services(Machine& m) : machine(m), platform(m) {}
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Machine& machine;
    Platform platform;
    // Where the game's files are read and written; the current directory unless the program says.
    Places places;
    Graphics gfx;
    alignas(CacheLine) ScreenPage WorkPage{};
    alignas(CacheLine) ScreenPage SheetPage{};
    SharedState shared;
    ServicesState services;
};

// The star field behind a screen, into the work page, in the star colours from 184 on.
void DrawStars(Services& z, const StarSettings& field, int16_t extra, int16_t flags = 0);

}  // namespace zulan
