/*
 * Start puts the creature on the last ground in the list and launches Jump, a sequence that
 * restarts itself and moves groundIndex and movePos up a step at a time, while Update does the
 * moving. A touch by the player ends that loop and starts Caught, which points movePos at the
 * corner. From the touch on, Update eases toward its target instead of moving at a constant speed.
 */
#include "encounters/rare_character.hpp"

#include "core/engine.hpp"
#include "course/ground_spawner.hpp"
#include "course/tags.hpp"

namespace encounters {

namespace {
// The creature stands this far above the origin of its step.
constexpr float kAboveStep = 1.5f;
}  // namespace

core::Vec3 RareCharacter::StepPosition() const {
    return ground->GroundPosition(groundIndex);
}

void RareCharacter::SetMovement(int value) {
    if (anim) anim->SetInteger("Movement", value);
}

void RareCharacter::SetMovePos() {
    core::Vec3 step = StepPosition();
    movePos = {gameObject().position().x, step.y + kAboveStep, step.z - 0.02f};
}

void RareCharacter::Start() {
    groundIndex = static_cast<int>(ground->grounds.size()) - 1;
    core::Vec3 step = StepPosition();
    gameObject().SetPosition(
        {engine().random().RandomFloat(-1.2f, 1.2f), step.y + kAboveStep, step.z - 0.02f});
    SetMovePos();
    StartSequence(Jump());
}

core::Sequence RareCharacter::Jump() {
    SetMovement(0);
    // At least 0.2 above the player the creature waits 5 seconds; level with the player, below, or
    // with no player linked, it moves on after 1.
    bool waitsForPlayer = player && gameObject().position().y >= player->position().y + 0.2f;
    co_await core::Wait(waitsForPlayer ? 5.0 : 1.0);
    // On the last ground it stays put, but the loop goes on, so it climbs once the list has grown.
    if (groundIndex < static_cast<int>(ground->grounds.size()) - 1) {
        ++groundIndex;
        SetMovePos();
        SetMovement(2);
    }
    co_await core::Wait(1);
    StartSequence(Jump());
}

void RareCharacter::Update() {
    core::GameObject& self = gameObject();
    float dt = engine().clock().deltaTime;
    if (!caught_) {
        self.SetPosition(core::StepToward(self.position(), movePos, dt * speed_));
        return;
    }
    // The corner is a point of the screen: where it is now, not where it was at the catch.
    if (flying_ && topLeft) {
        core::Vec3 corner = topLeft->position();
        movePos = {corner.x, corner.y, movePos.z};
    }
    self.SetPosition(core::EaseToward(self.position(), movePos, std::min(1.0f, dt * speed_)));
}

void RareCharacter::OnTriggerEnter(core::GameObject& other) {
    if (other.tag != tags::kPlayer || caught_) return;
    // Jump must end here, or it could raise groundIndex and overwrite movePos during the flight.
    // Stopping comes first so that it does not end Caught as well.
    StopAllSequences();
    StartSequence(Caught());
    caught_ = true;
}

core::Sequence RareCharacter::Caught() {
    co_await core::Wait(0.02);
    SetMovement(1);
    core::Vec3 step = StepPosition();
    // Puts the creature back at standing height even if it was caught between steps. The z set
    // here is carried into movePos, so the flight changes only x and y.
    gameObject().SetPosition({gameObject().position().x, step.y + kAboveStep, step.z + 0.01f});
    speed_ = 3;
    core::Vec3 corner = topLeft ? topLeft->position() : gameObject().position();
    movePos = {corner.x, corner.y, gameObject().position().z};
    flying_ = true;
}

}  // namespace encounters
