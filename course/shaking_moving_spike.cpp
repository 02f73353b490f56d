/*
 * Start picks a rest place and launches a sequence that keeps restarting itself: it picks a jerk
 * target, raises `shake` for 0.2 seconds, then rests for `interval`. Update reads `shake` each
 * frame to choose which of the two places to ease toward.
 */
#include "course/shaking_moving_spike.hpp"

#include <algorithm>

#include "core/engine.hpp"

namespace course {

void ShakingMovingSpike::Start() {
    core::Vec3 p = gameObject().localPosition();
    spikePos_ = {2 * engine().random().RandomFloat(-0.4f, 0.4f), p.y, p.z};
    StartSequence(ChangePosition());
}

core::Sequence ShakingMovingSpike::ChangePosition() {
    core::Vec3 p = gameObject().localPosition();
    tempSpikePos_ = {2 * engine().random().RandomFloat(-0.7f, 0.7f), p.y, p.z};
    shake = true;
    if (au) au->Play();
    co_await core::Wait(0.2);
    shake = false;
    co_await core::Wait(interval);
    StartSequence(ChangePosition());
}

void ShakingMovingSpike::Update() {
    core::GameObject& self = gameObject();
    // Capped at 1 so a slow frame cannot overshoot the target: 0.2 seconds would give 1.4.
    float t = std::min(engine().clock().deltaTime * 7, 1.0f);
    self.SetLocalPosition(
        core::EaseToward(self.localPosition(), shake ? tempSpikePos_ : spikePos_, t));
}

}  // namespace course
