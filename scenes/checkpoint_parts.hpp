#pragma once

// Scene data for the checkpoint flags and what their moves place: the spike manager (which fills
// the normal grounds' spike slots), the perfect-line spawner, and the perfect lines themselves.

#include "art/palette.hpp"
#include "core/engine.hpp"
#include "core/math.hpp"
#include "scenes/game_data.hpp"

namespace run {
class ManagerGame;
class PlayerController;
}  // namespace run

namespace course {
class Checkpoint;
class GroundSpawner;
class PerfectLineSpawner;
class SpikeManager;
}  // namespace course

namespace scenes {

struct CheckpointParts {
    core::Ref<course::Checkpoint> checkpoint1, checkpoint2;
    core::Ref<course::SpikeManager> spikeManager;
    core::Ref<course::PerfectLineSpawner> perfectLineSpawner;
};

// The spike manager, the perfect-line spawner and the two flags, checkpoint1 at -flagX and
// checkpoint2 at +flagX, linked to each other. Until their first move the flags stand on the
// column's first normal ground, so call this once the starting grounds are in the spawner.
CheckpointParts BuildCheckpoints(core::Engine& engine, const GameData& data,
                                 core::Ref<run::ManagerGame> gameMan,
                                 core::Ref<course::GroundSpawner> spawner);

// Makes a perfect line (the object scene_kit's PerfectLine builds) count perfect jumps: its
// trigger, its PerfectLine behaviour and its effect, which starts hidden as child 1 of the line.
void DressPerfectLine(core::GameObject& line, const GameData& data,
                      core::Ref<run::PlayerController> player);

}  // namespace scenes
