#pragma once

namespace platform {

// For its lifetime, whatever the process writes to standard error goes nowhere. The sound
// libraries print their own complaints there when no device answers; the game says it once,
// in its own words.
class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace platform
