#pragma once
// The program's only ways out.
#include <cstdint>

namespace zulan {

struct Zulan;

// Back to text mode, keyboard and memory handed back, the configuration saved; never returns
// (throws ProgramExit).
[[noreturn]] void Shutdown(Zulan& z);
// A failure that was not handled where it happened: prints "Abort! We have an error" and the code
// and ends without saving the configuration.
[[noreturn]] void ErrorTrap(Zulan& z, int16_t code);
// A start-up or language failure whose line has been printed: Shutdown, ending with status 1.
[[noreturn]] void FailStartUp(Zulan& z);

}  // namespace zulan
