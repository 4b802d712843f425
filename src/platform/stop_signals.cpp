/*
 * Records the latest stop signal in a flag that ordinary code polls, then ends the process by
 * restoring that signal's default action and raising it again.
 */
#include "platform/stop_signals.h"

#include <signal.h>

namespace zulan {

namespace {

volatile sig_atomic_t caught = 0;
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void Catch(int signal) { caught = signal; }

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = Catch;
    sigemptyset(&action.sa_mask);
    for (int s : StopSignals) ::sigaction(s, &action, nullptr);
}

int CaughtStopSignal() { return caught; }

void EndByCaughtSignal() {
    const int signal = caught;
    if (signal == 0) return;
    struct sigaction action {};
    // Without the default action, raise would only run Catch again and return.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

}  // namespace zulan
