#pragma once
// The one top-level instance that owns all of the program's run-time state: a test builds a fresh
// one, and two runs never share anything. Each layer below sees only its own part of it (Game,
// Services).
#include <memory>

#include "game/game.h"
#include "shell/shell_state.h"

namespace zulan {

struct Zulan : Game {
    explicit Zulan(Machine& m) : Game(m) {}
    ShellState shell;
};

// Pages are large: keep the instance on the heap.
inline std::unique_ptr<Zulan> MakeZulan(Machine& machine) { return std::make_unique<Zulan>(machine); }

}  // namespace zulan
