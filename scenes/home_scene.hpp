#pragma once

#include "core/engine.hpp"
#include "home/home_session.hpp"
#include "scenes/game_data.hpp"

namespace scenes {

// Builds the home scene: the garden's levels and ladders, the creature and coin templates, the
// turtles, the feeding, the narrator and the age window, the splash and the buttons. `data` and
// `session` must outlive the scene.
void BuildHomeScene(core::Engine& engine, const GameData& data, home::HomeSession& session);

// Where the intro leaves the camera (and the home manager on it); the narrator waits below -1.2.
inline constexpr float kHomeCameraY = -2.2f;

}  // namespace scenes
