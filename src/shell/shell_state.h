#pragma once
// State of the program shell: start-up results, language tables, the reference palette.
// (Filled in by the shell.)
namespace zulan {

struct ShellState {};

}  // namespace zulan
