#pragma once

// The shipped game data, loaded once for every benchmark of the binary; a benchmark without it
// measures nothing, so a load that fails ends the run.

#include "scenes/game_data.hpp"

namespace bench {

const scenes::GameData& ShippedGameData();

}  // namespace bench
