#pragma once

#include "core/engine.hpp"
#include "scenes/game_data.hpp"

namespace scenes {

// Builds the run scene: the manager, the hill's first steps and templates, the player, the
// camera and the screens. `data` must outlive the scene.
void BuildRunScene(core::Engine& engine, const GameData& data);

}  // namespace scenes
