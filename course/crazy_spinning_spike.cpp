/*
 * Eases a spike toward a random local x, which ChangePosition stores in spikePos_ before waiting
 * and starting itself again.
 */
#include "course/crazy_spinning_spike.hpp"

#include <algorithm>

#include "core/engine.hpp"

namespace course {

void CrazySpinningSpike::Start() {
    StartSequence(ChangePosition());
}

core::Sequence CrazySpinningSpike::ChangePosition() {
    core::Vec3 p = gameObject().localPosition();
    // The doubled draw spans -1.2 to 1.2; height and depth stay.
    spikePos_ = {2 * engine().random().RandomFloat(-0.6f, 0.6f), p.y, p.z};
    if (au) au->Play();
    co_await core::Wait(interval);
    StartSequence(ChangePosition());
}

void CrazySpinningSpike::Update() {
    core::GameObject& self = gameObject();
    // Capped so a slow frame lands on the target, not beyond.
    float t = std::min(engine().clock().deltaTime * 8, 1.0f);
    self.SetLocalPosition(core::EaseToward(self.localPosition(), spikePos_, t));
}

}  // namespace course
