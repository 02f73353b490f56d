#pragma once

#include <string>

namespace app {

// The folder of the game's data files. An installed game finds it from its own place on disk
// (<prefix>/share/tumblet/data beside <prefix>/bin), wherever the prefix is; a game run from
// its build folder uses the source tree's.
std::string DataDir();

// mkdir -p for the game's own folders (settings, log): every folder it makes is 0700, as they
// hold the gift codes and what the game says of the player's files. False with `error` set.
bool MakePrivateDirs(const std::string& dir, std::string& error);

}  // namespace app
