#pragma once

// SIGINT and SIGTERM ask the game to stop. The handler only notes the signal; the window loop
// and the headless script look at it between frames, so a frame is never cut in half and the
// save closes normally.

#include <streambuf>

namespace app {

// Installs the handlers. Call it before SDL starts: SDL then leaves both signals to us, where
// it would otherwise turn them into a quit event that only the window loop reads.
void CatchStopSignals();
// The signal that asked the game to stop, or 0.
int StopSignal();

// Standard input for `--script -`, woken by a stop signal while it waits for a line. A plain
// read would miss a signal that lands just before it starts and then wait for ever; this one
// checks the flag and waits with both signals held back until the wait itself begins. A read
// error throws, which the stream reading from it turns into its bad state.
class StopAwareStdin final : public std::streambuf {
  protected:
    int_type underflow() override;

  private:
    char buffer_[4096];
};

}  // namespace app
