#include "app/stop_signals.hpp"

#include <signal.h>

#include <csignal>

namespace app {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

void NoteStopSignal(int number) {
    gStopSignal = number;
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a script read from a pipe that waits for its next line must wake up.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() {
    return gStopSignal;
}

}  // namespace app
