#pragma once

// Scene data of the moving course: the hazard grounds with their moving spikes and sounds,
// the enemy ground, the plant with its petal puff, the turning and animation props, and the
// clean-up area that rides below the view.

#include <memory>
#include <vector>

#include "core/engine.hpp"
#include "scenes/game_data.hpp"

namespace run {
class CamFollow;
class ManagerGame;
class PlayerController;
}  // namespace run

namespace course {
class GroundSpawner;
}

namespace scenes {

// The pictures and sounds of these parts, made once per scene and shared by every clone.
struct CourseExtras {
    core::Image movingBall, crazyBall;
    core::Image beetleBody, beetleLeg, beetleFlat;
    core::Image petal, petalPink, leaf;
    core::Image pinwheel, pinwheelStick, snailShell, snailBody;
    core::Sound spikeClack, spikeRattle, spikeWhoosh, spikeRoll;
};
using Extras = std::shared_ptr<const CourseExtras>;
Extras MakeCourseExtras();

// Where the spike balls reach, centre to spike tip.
inline constexpr float kSpikeBallRadius = 0.3f;

// A trigger box over the step on the ground's own root object, so the clean-up area meets the
// root (the object whose tag and children it reads).
void StepFootprint(core::GameObject& root);

// ---- hazard grounds ----

// Every hazard ground, in the order the spawner draws them: spikes switching patterns (small,
// then large), a spike ball rolling from side to side, two spike rows that jerk sideways (the
// second faster, drifting back slowly), and a spinning spike ball leaping about. Each is a bare
// step with hill edges, tagged "HillGround", whose sound fades with the height difference to
// `player`.
std::vector<core::Template> HazardGroundTemplates(const GameData& data, Extras extras,
                                                  core::Ref<core::GameObject> player);

// ---- the enemy ----

struct EnemyLinks {
    core::Ref<run::PlayerController> player;
    core::Ref<run::CamFollow> cam;
    core::Ref<run::ManagerGame> gameMan;
};
// A grassy step with turning limits and a beetle walking between -enemyBound and +enemyBound;
// tagged "HillGround" so the clean-up area switches it off once passed.
core::Template EnemyGroundTemplate(const GameData& data, Extras extras, EnemyLinks links);
// Puts one clone of the spawner's `enemyGround` into the column at `height`, as the next step
// (and checkpoint) the spawner builds on.
core::GameObject& PlaceEnemyGround(course::GroundSpawner& spawner, float height);

// ---- plants and props ----

// The plant of a normal ground (inactive, for Ground::plant): shakes and puffs petals when the
// player brushes past.
core::GameObject& PlantWithPuff(core::GameObject& ground, const GameData& data,
                                const Extras& extras);
// A pinwheel on a stick standing at `at` (local to `parent`), turning `rollSpeed` degrees a
// frame the way the player walks.
core::GameObject& Pinwheel(core::GameObject& parent, const Extras& extras,
                           core::Ref<run::PlayerController> player, float rollSpeed, core::Vec3 at);
// A slow snail at `at` that hides in its shell each time the player touches it.
core::GameObject& Snail(core::GameObject& parent, const Extras& extras, core::Vec3 at);

// ---- clean-up ----

// The clean-up area, a child of the camera whose top edge rides as far below the view as the
// boulders' marker does.
core::GameObject& CleanUpArea(core::GameObject& camera, const GameData& data,
                              core::Ref<core::GameObject> player);

}  // namespace scenes
