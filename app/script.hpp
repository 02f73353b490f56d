#pragma once

// The headless script: one command a line, the game's test client.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/game.hpp"

namespace app {

// The largest number one command takes. They keep every command finite and every conversion
// defined: a run of 10^7 frames is already more than a day of play.
inline constexpr long long kMaxScriptFrames = 10'000'000;
inline constexpr double kMaxScriptWaitSeconds = 100'000;
// 100 years of 365.25 days.
inline constexpr double kMaxScriptClockSeconds = 100 * 365.25 * 24 * 3600;
// 9999-12-31 23:59:59.9999999, the last moment the local date can show.
inline constexpr uint64_t kMaxLocalTicks = 3'155'378'975'999'999'999ULL;

struct ScriptHooks {
    // Writes the current frame to a PNG file; false with `error` set.
    std::function<bool(const std::string& path, std::string& error)> savePng;
    // Asked between frames; true stops the script at once (a signal asked the game to stop).
    std::function<bool()> stopRequested;
    // Frames the whole script may run before it stops as if it ended; negative for no limit.
    long long frameBudget = -1;
    // Runs one frame with the script's own input (a tap) merged into what the machine reports;
    // false when the game must stop (its window was closed). Unset: the game's frame at the
    // fixed step with the script's input alone.
    std::function<bool(const core::PlatformInput& scripted)> runFrame;
    // Queue a real key, pad button or window focus event for the next frame; false with
    // `error` for a name the machine does not know. Unset, the commands are refused.
    std::function<bool(const std::string&name, std::string&error)> pushKey, pushPad;
    std::function<void(bool gained)> pushFocus;
};

struct ScriptResult {
    int exitCode = 0;      // 0; 1 when the script could not be read; 2 for a malformed line
    bool stopped = false;  // stopRequested ended it
    std::string error;
};

// Runs commands from `in` against `game`, printing dumps to `out` (flushed at once) and error
// lines to `err`. A line ends at LF, CR or CRLF. Reads one line at a time, so a pipe can play
// interactively.
ScriptResult RunScript(std::istream& in, std::ostream& out, std::ostream& err, Game& game,
                       const ScriptHooks& hooks);

// The same script played a frame at a time, for a caller that must return between frames (the
// browser gives its frames one callback at a time). Everything it is given must outlive it.
class ScriptRun {
  public:
    ScriptRun(std::istream& in, std::ostream& out, std::ostream& err, Game& game,
              const ScriptHooks& hooks);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // Runs the script's commands up to and including its next frame. False once the script has
    // ended (that frame may have been its last); `result()` then tells how.
    bool Advance();
    const ScriptResult& result() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads a whole script file before anything runs, so a file that fails halfway runs nothing.
// False with `error` naming the file.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

}  // namespace app
