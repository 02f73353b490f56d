/*
 * Lowers a boulder down the column: StartDrop steps groundIndex, SetMovePos turns it into the
 * target movePos_, and Update moves toward that target at limited speed. Whoever creates the
 * boulder must set ground and groundIndex before SetMovePos first runs.
 */
#include "course/boulder.hpp"

#include "core/engine.hpp"
#include "course/ground_spawner.hpp"
#include "run/cam_follow.hpp"

namespace course {

namespace {
constexpr float kRestAbovePiece = 1.6f;
constexpr float kSpeed = 10;
constexpr int kRounds = 7;
}  // namespace

void Boulder::SetMovePos() {
    core::Vec3 p = ground->GroundPosition(groundIndex);
    movePos_ = {gameObject().position().x, p.y + kRestAbovePiece, p.z};
}

void Boulder::Start() {
    SetMovePos();
}

void Boulder::Update() {
    core::GameObject& self = gameObject();
    float dt = engine().clock().deltaTime;
    core::Vec3 before = self.position();
    core::Vec3 after = core::StepToward(before, movePos_, kSpeed * dt);
    self.SetPosition(after);
    if (roller) {
        // Rolls forward while it falls down the hill.
        float fallen = before.y - after.y;
        // Turns in proportion to the fall: dropping 0.5 adds 60 to the rotation. Moving up adds
        // nothing.
        if (fallen > 0) roller->SetLocalRotation(roller->localRotation() + fallen * 120);
    }
    if (bottomDisabler && after.y < bottomDisabler->position().y) {
        engine().log().Info("disable");
        StopAllSequences();
        self.SetActive(false);
    }
}

core::Sequence Boulder::StartDrop() {
    int drops = 0;
    SetMovePos();
    co_await core::Wait(1.8);
    while (true) {
        if (groundIndex >= 1) {
            --groundIndex;
            co_await core::Wait(0.4);
            if (cam) cam->StartSequence(cam->CamLightShake());
        }
        ++drops;
        // The last round ends before aiming again, so seven rounds give six new targets: from
        // index 10 the boulder is sent to 9 down to 4. At index 0 it stays there without a shake.
        if (drops >= kRounds) break;
        SetMovePos();
        co_await core::Wait(1.8);
    }
}

}  // namespace course
