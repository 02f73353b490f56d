/*
 * Start fixes the rest place once, while ChangePosition picks a new jerk target each round and
 * restarts itself after the rest. The two meet in `shake`: the sequence switches it, and Update
 * reads it to decide where to move and how.
 */
#include "course/shaking_spike.hpp"

#include <algorithm>

#include "core/engine.hpp"

namespace course {

namespace {
constexpr float kJerkSpread = 0.7f;
}  // namespace

void ShakingSpike::Start() {
    core::Vec3 p = gameObject().localPosition();
    spikePos_ = {2 * engine().random().RandomFloat(-restSpread, restSpread), p.y, p.z};
    StartSequence(ChangePosition());
}

core::Sequence ShakingSpike::ChangePosition() {
    core::Vec3 p = gameObject().localPosition();
    // Twice a draw within 0.7 gives an x from -1.4 to 1.4, measured from the parent's origin and
    // not from the rest place.
    tempSpikePos_ = {2 * engine().random().RandomFloat(-kJerkSpread, kJerkSpread), p.y, p.z};
    shake = true;
    if (au) au->Play();
    co_await core::Wait(0.2);
    shake = false;
    co_await core::Wait(interval);
    StartSequence(ChangePosition());
}

void ShakingSpike::Update() {
    core::GameObject& self = gameObject();
    float dt = engine().clock().deltaTime;
    core::Vec3 p = self.localPosition();
    // The jerk itself eases in both modes; `back` matters only once `shake` is false.
    if (shake || back == Return::Ease) {
        float t = std::min(dt * jerkRate, 1.0f);
        self.SetLocalPosition(core::EaseToward(p, shake ? tempSpikePos_ : spikePos_, t));
    } else {
        self.SetLocalPosition(core::StepToward(p, spikePos_, driftSpeed * dt));
    }
}

}  // namespace course
