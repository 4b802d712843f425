#include "shell/main_flow.h"

#include <new>
#include <stdexcept>

#include "gfx/page.h"
#include "shell/game_error.h"
#include "shell/shutdown.h"
#include "zulan.h"

namespace zulan {

namespace {

// Until the screens after start-up exist: a blank graphics screen that Esc leaves.
[[noreturn]] void BlankScreen(Zulan& z) {
    FillBytes(z.WorkPage.data(), 0, 0);
    for (;;) {
        WaitRetrace(z.machine, 1);
        PresentFrame(z.machine, z.WorkPage.data());
        if (z.platform.keyboard.KeyEvent(Key::Escape) == KeyPressed) Shutdown(z);
    }
}

[[noreturn]] void RunScreens(Zulan& z) {
    StartUp(z);
    BlankScreen(z);
}

}  // namespace

void Main(Zulan& z) {
    int top = 0;
    z.shell.stackTop = reinterpret_cast<uintptr_t>(&top);
    z.shell.LensSize = 50;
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

}  // namespace zulan
