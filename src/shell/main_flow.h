#pragma once
// The program's entry: start-up, then the screens for ever, until Shutdown ends it.
namespace zulan {

struct Zulan;

// Never returns normally: the program ends by a ProgramExit thrown from Shutdown.
[[noreturn]] void Main(Zulan& z);
void StartUp(Zulan& z);

// Runs the game to its end and gives the program's exit status: Shutdown's, 0 for a window
// closed where there was nothing left to save, 1 (said on standard error) for a failure that
// reached no screen.
int RunGame(Zulan& z);

}  // namespace zulan
