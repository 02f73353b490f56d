#pragma once

#include <string>

namespace app {

// The folder of the game's data files. An installed game finds it from its own place on disk
// (<prefix>/share/tumblet/data beside <prefix>/bin), wherever the prefix is; a game run from
// its build folder uses the source tree's.
std::string DataDir();

}  // namespace app
