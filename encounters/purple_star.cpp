/*
 * Start places the star above the last ground in the list, and Update eases it toward movePos_
 * every frame. A touch by the player only redirects that same movement, by swapping the target and
 * lowering the rate, and caught_ makes this happen once.
 */
#include "encounters/purple_star.hpp"

#include "core/engine.hpp"
#include "course/ground_spawner.hpp"
#include "course/tags.hpp"

namespace encounters {

void PurpleStar::SetMovePos() {
    core::Vec3 step = ground->GroundPosition(groundIndex);
    movePos_ = {gameObject().position().x, step.y + 1.37f, step.z - 0.02f};
}

void PurpleStar::Start() {
    groundIndex = static_cast<int>(ground->grounds.size()) - 1;
    core::Vec3 step = ground->GroundPosition(groundIndex);
    // Shows up a little above its resting height and settles onto it.
    gameObject().SetPosition(
        {engine().random().RandomFloat(-1.2f, 1.2f), step.y + 1.5f, step.z - 0.02f});
    // Has to follow the placement, because SetMovePos keeps the current x. The star then sinks
    // from 1.5 to 1.37 above the step.
    SetMovePos();
}

void PurpleStar::Update() {
    core::GameObject& self = gameObject();
    float t = std::min(1.0f, engine().clock().deltaTime * speed_);
    self.SetPosition(core::EaseToward(self.position(), movePos_, t));
}

void PurpleStar::OnTriggerEnter(core::GameObject& other) {
    if (other.tag != tags::kPlayer || caught_) return;
    StopAllSequences();
    speed_ = 3;
    // The corner is read once, at the touch; with none linked the star stops where it is.
    movePos_ = topLeftCorner ? topLeftCorner->position() : gameObject().position();
    caught_ = true;
}

}  // namespace encounters
