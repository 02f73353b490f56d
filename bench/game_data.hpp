#pragma once

// The shipped game data, loaded once for every benchmark of the binary; a benchmark without it
// measures nothing, so a load that fails ends the run.

#include "core/progress_store.hpp"
#include "scenes/game_data.hpp"

namespace bench {

const scenes::GameData& ShippedGameData();

// Past the tutorial, every creature owned and every turtle bought: the fullest garden.
void FillGarden(core::ProgressStore& store);

}  // namespace bench
