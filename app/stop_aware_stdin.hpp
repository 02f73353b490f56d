#pragma once

#include <streambuf>

namespace app {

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
