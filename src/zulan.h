#pragma once
// The one top-level instance that owns all of the game's run-time state: a test builds a fresh
// one, and two runs never share anything.
#include <memory>

#include "extras/extras_state.h"
#include "game/state.h"
#include "gfx/graphics.h"
#include "gfx/page.h"
#include "platform/platform.h"
#include "shell/shell_state.h"

namespace zulan {

struct Zulan {
    explicit Zulan(Machine& m) : machine(m), platform(m) {}
    Zulan(const Zulan&) = delete;
    Zulan& operator=(const Zulan&) = delete;

    Machine& machine;
    Platform platform;
    Graphics gfx;
    ScreenPage WorkPage{};
    ScreenPage SheetPage{};
    GameState game;
    ShellState shell;
    ExtrasState extras;
};

// Pages are large: keep the instance on the heap.
inline std::unique_ptr<Zulan> MakeZulan(Machine& machine) { return std::make_unique<Zulan>(machine); }

}  // namespace zulan
