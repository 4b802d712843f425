#pragma once
// The signals that end a run from outside (Ctrl+C, kill, a terminal that closes, Ctrl+\). While a
// replay runs they are caught, so that the playback stops at its next machine call and its
// scratch directory goes with it; the program then ends by the same signal, as it would have.
namespace zulan {

void CatchStopSignals();
// The signal caught, or 0.
int CaughtStopSignal();
// Ends the program by the caught signal, with the system's own handling of it; returns when none
// was caught.
void EndByCaughtSignal();

}  // namespace zulan
