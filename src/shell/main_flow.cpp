#include "shell/main_flow.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "game/new_game.h"
#include "platform/game_error.h"
#include "shell/intro.h"
#include "shell/main_menu.h"
#include "shell/shutdown.h"
#include "shell/zulan.h"

namespace zulan {

namespace {

// Start-up and the intro once, then the menu and the game in turn for ever: only Shutdown ends it.
[[noreturn]] void RunScreens(Zulan& z) {
    StartUp(z);
    Intro(z);
    for (;;) {
        MainMenu(z);
        NewGame(z);
    }
}

}  // namespace

void Main(Zulan& z) {
    int top = 0;
    z.shell.stackTop = reinterpret_cast<uintptr_t>(&top);
    z.shared.LensSize = 50;
    try {
        try {
            RunScreens(z);
        } catch (const GameError& e) {
            ErrorTrap(z, e.code);
        } catch (const std::bad_alloc&) {
            ErrorTrap(z, ErrorCode::OutOfMemory);
        } catch (const std::out_of_range&) {
            ErrorTrap(z, ErrorCode::IndexOutOfRange);
        } catch (const std::exception&) {
            ErrorTrap(z, ErrorCode::Internal);
        }
    } catch (const QuitRequest&) {
        // The window was closed: the normal way out, with the configuration saved.
        Shutdown(z);
    }
}

int RunGame(Zulan& z) {
    try {
        Main(z);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const QuitRequest&) {
        // Main turns a closed window into the normal shutdown; one arriving here found nothing to save.
        return ExitNormal;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan: %s\n", e.what());
        return ExitFailure;
    }
    return ExitNormal;
}

}  // namespace zulan
