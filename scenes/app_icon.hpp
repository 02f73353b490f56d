#pragma once

// The game's icon, drawn by its own art: the first creature of the catalogue on a rounded
// square of hill green.

#include "core/engine.hpp"
#include "scenes/game_data.hpp"

namespace scenes {

// Builds the icon centred on the logical screen, `px` pixels square, over a see-through
// background.
void BuildAppIcon(core::Engine& engine, const GameData& data, float px);

}  // namespace scenes
