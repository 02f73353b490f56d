/*
 * Eases the camera toward a point three units above the player, while a shake sequence jolts it in
 * between. Both share followSpeed, which Shake raises and then puts back.
 */
#include "run/cam_follow.hpp"

#include "core/engine.hpp"

namespace run {

void CamFollow::Update() {
    if (!follow || !player) return;
    core::GameObject& self = gameObject();
    float t = core::Clamp01(engine().clock().deltaTime * static_cast<float>(followSpeed));
    core::Vec3 target{0, player->position().y + 3, -10};
    self.SetPosition(core::EaseToward(self.position(), target, t));
}

core::Sequence CamFollow::Shake(float reach, int jitters) {
    followSpeed = 20;
    int counter = 0;
    co_await core::Wait(0.05);
    while (true) {
        core::Random& random = engine().random();
        core::GameObject& self = gameObject();
        float x = random.RandomFloat(-reach, reach);
        // x is set around the centre line, but y starts from the current height, so a shake keeps
        // up with the climb.
        float y = self.position().y + random.RandomFloat(-reach, reach);
        self.SetPosition({x, y, -10});
        ++counter;
        if (counter >= jitters) break;
        co_await core::Wait(0.05);
    }
    co_await core::Wait(0.1);
    // The same value as the field's default.
    followSpeed = 5;
}

core::Sequence CamFollow::CamShake() {
    return Shake(0.11f, 5);
}
core::Sequence CamFollow::CamLightShake() {
    return Shake(0.03f, 3);
}

}  // namespace run
