#pragma once
// State of the program shell itself: the language's font as read, and how the program is going to
// end. What the screens share lives in SharedState.
#include <cstdint>
#include <string>

namespace zulan {

struct ShellState {
    // The language's font file as read, installed again when the graphics mode starts.
    std::string fontData;

    // The size of the crossing-lines wipe that the intro leaves behind for the menu to shrink;
    // 0 when there is none.
    int16_t LineWipe = 0;
    // Whether a mouse driver answered at start-up: a mouse that is not there cannot be switched on.
    bool mouseFound = false;

    // Set once the configuration has been read, so that Shutdown writes it back.
    bool configurationLoaded = false;
    // What the program ends with when Shutdown runs: 0, or 1 after a start-up failure.
    int exitStatus = 0;
    // Non-zero once the error trap has caught a failure: Shutdown then reports it and saves nothing.
    int16_t pendingError = 0;
    // Where the program's stack began, for the memory report of "-MORE".
    uintptr_t stackTop = 0;
};

}  // namespace zulan
