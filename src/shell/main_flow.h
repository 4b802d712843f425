#pragma once
// The program's entry: start-up, then the screens for ever, until Shutdown ends it.
namespace zulan {

struct Zulan;

// Never returns normally: the program ends by a ProgramExit thrown from Shutdown.
[[noreturn]] void Main(Zulan& z);
void StartUp(Zulan& z);

}  // namespace zulan
