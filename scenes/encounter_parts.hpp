#pragma once

// Scene data of the run's encounters: the rare creature, the purple star, the corner they fly
// to, the spotted windows, the caught window and the steps-to-go meter.

#include "core/engine.hpp"
#include "scenes/game_data.hpp"

namespace course {
class GroundSpawner;
}
namespace run {
class ManagerGame;
}

namespace scenes {

struct EncounterPlaces {
    core::GameObject& camera;
    float orthographicSize;
    core::GameObject& player;
    core::GameObject& ui;
};

// The steps-to-go meter belongs with the HUD, under every window.
void BuildEncounterMeter(core::GameObject& ui, run::ManagerGame& manager);

void BuildEncounters(core::Engine& engine, const GameData& data, run::ManagerGame& manager,
                     course::GroundSpawner& spawner, const EncounterPlaces& places);

}  // namespace scenes
