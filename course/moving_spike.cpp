#include "course/moving_spike.hpp"

#include <cmath>

#include "core/engine.hpp"

namespace course {

namespace {
// The same half-width over which plants, coins and perfect lines are scattered.
constexpr float kLimit = 1.6f;
constexpr float kDegToRad = 3.14159265f / 180.0f;
}  // namespace

void MovingSpike::Update() {
    core::GameObject& self = gameObject();
    // Along its own x axis: the axis turns with the object, its scale does not stretch the step.
    float step = speed * engine().clock().deltaTime * (moveLeft ? -1.0f : 1.0f);
    float angle = self.rotation() * kDegToRad;
    core::Vec3 p = self.position();
    self.SetPosition({p.x + std::cos(angle) * step, p.y + std::sin(angle) * step, p.z});

    // Only a spike heading outward turns, so one that starts beyond a limit heads for the middle.
    float x = self.position().x;
    if (x > kLimit && !moveLeft)
        moveLeft = true;
    else if (x < -kLimit && moveLeft)
        moveLeft = false;
}

}  // namespace course
