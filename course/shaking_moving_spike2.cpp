/*
 * ChangePosition sets only the jerk target and the `shake` flag, while Update does the moving. The
 * jerk covers a fraction of the remaining distance each frame, and the return goes at a constant
 * speed.
 */
#include "course/shaking_moving_spike2.hpp"

#include <algorithm>

#include "core/engine.hpp"

namespace course {

namespace {
constexpr float kDriftSpeed = 0.7f;  // world units per second on the way back
}  // namespace

void ShakingMovingSpike2::Start() {
    core::Vec3 p = gameObject().localPosition();
    // The doubled draw puts the rest place between -0.6 and 0.6 across the step; y and z stay as
    // placed.
    spikePos_ = {2 * engine().random().RandomFloat(-0.3f, 0.3f), p.y, p.z};
    StartSequence(ChangePosition());
}

core::Sequence ShakingMovingSpike2::ChangePosition() {
    core::Vec3 p = gameObject().localPosition();
    tempSpikePos_ = {2 * engine().random().RandomFloat(-0.7f, 0.7f), p.y, p.z};
    shake = true;
    if (au) au->Play();
    co_await core::Wait(0.2);
    shake = false;
    co_await core::Wait(interval);
    StartSequence(ChangePosition());
}

void ShakingMovingSpike2::Update() {
    core::GameObject& self = gameObject();
    float dt = engine().clock().deltaTime;
    core::Vec3 p = self.localPosition();
    // After a jerk that reached 1.4, drifting home to 0 at 0.7 units per second takes two seconds.
    if (shake)
        self.SetLocalPosition(core::EaseToward(p, tempSpikePos_, std::min(dt * 14, 1.0f)));
    else
        self.SetLocalPosition(core::StepToward(p, spikePos_, kDriftSpeed * dt));
}

}  // namespace course
