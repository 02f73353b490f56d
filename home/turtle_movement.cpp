/*
 * Walks a turtle along its level: Move picks a target and speed, Update steps toward it, and on
 * arrival Idling waits and calls Move again. The idle flag keeps Update from starting another
 * pause while one runs.
 */
#include "home/turtle_movement.hpp"

#include <cmath>

#include "core/engine.hpp"
#include "home/garden_layout.hpp"

namespace home {

void TurtleMovement::Start() {
    if (gameObject().childCount() > 0) child_ = gameObject().child(0);
    // Taken before Move overwrites the speed, so the range stays around the configured value: 0.7
    // gives 0.699 to 0.701.
    speedMin_ = speed - 0.001f;
    speedMax_ = speed + 0.001f;
    SetXPos();
    core::Vec3 p = gameObject().position();
    gameObject().SetPosition({xPos_, Garden::TurtleHeight(groundLevel), p.z});
    if (engine().random().RandomInt(0, 2) == 1)
        StartSequence(Idling());
    else
        Move();
}

void TurtleMovement::SetXPos() {
    int band = Garden::Band(groundLevel);
    // A level without a band keeps the target it had.
    if (band < 0) return;
    const Garden::Range& r = Garden::kWalkable[band];
    xPos_ = engine().random().RandomFloat(r.min, r.max);
}

void TurtleMovement::Move() {
    SetXPos();
    speed = engine().random().RandomFloat(speedMin_, speedMax_);
    // The turtle's picture faces left, so it is mirrored to walk right.
    if (child_)
        child_->SetLocalScale(gameObject().position().x < xPos_ ? core::Vec3{-1, 1, 1}
                                                                : core::Vec3{1, 1, 1});
}

void TurtleMovement::Update() {
    core::GameObject& self = gameObject();
    core::Vec3 p = self.position();
    core::Vec3 target{xPos_, Garden::TurtleHeight(groundLevel), p.z};
    // Also runs during the pause, closing the last 0.05 to the target.
    self.SetPosition(core::StepToward(p, target, engine().clock().deltaTime * speed));
    if (!idle_ && std::abs(self.position().x - xPos_) < 0.05f) StartSequence(Idling());
}

core::Sequence TurtleMovement::Idling() {
    idle_ = true;
    co_await core::Wait(0.5);
    idle_ = false;
    Move();
}

}  // namespace home
