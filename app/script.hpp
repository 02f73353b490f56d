#pragma once

// The headless script: one command a line, the game's test client.

#include <functional>
#include <iosfwd>
#include <string>

#include "app/game.hpp"

namespace app {

struct ScriptResult {
    int exitCode = 0;  // 0, or 2 for a malformed line
    std::string error;
};

// Runs commands from `in` against `game`, printing dumps to `out` (flushed at once) and error
// lines to `err`. `savePng` writes the current frame to a file, false with an error.
ScriptResult RunScript(std::istream& in, std::ostream& out, std::ostream& err, Game& game,
                       const std::function<bool(const std::string&, std::string&)>& savePng);

}  // namespace app
