#pragma once

// SIGINT, SIGTERM and SIGHUP (the terminal closed) ask the game to stop. The handler only notes
// the signal; the window loop and the headless script look at it between frames, so a frame is
// never cut in half and the save closes normally.

#include <signal.h>

namespace app {

// Installs the handlers. Call it before SDL starts: SDL then leaves both signals to us, where
// it would otherwise turn them into a quit event that only the window loop reads.
void CatchStopSignals();
// The signal that asked the game to stop, or 0.
int StopSignal();
// The stop signals, for holding them back around a wait that one of them must end.
sigset_t StopSignalSet();

}  // namespace app
