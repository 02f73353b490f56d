#include "course/moving_spike.hpp"

#include "core/engine.hpp"

namespace course {

namespace {
// The same half-width over which plants, coins and perfect lines are scattered.
constexpr float kLimit = 1.6f;
}  // namespace

void MovingSpike::Update() {
    core::GameObject& self = gameObject();
    // Along its own x axis: the axis turns with the object, its scale does not stretch the step.
    float step = speed * engine().clock().deltaTime * (moveLeft ? -1.0f : 1.0f);
    self.MoveAlongRight(step);

    // Only a spike heading outward turns, so one that starts beyond a limit heads for the middle.
    float x = self.position().x;
    if (x > kLimit && !moveLeft)
        moveLeft = true;
    else if (x < -kLimit && moveLeft)
        moveLeft = false;
}

}  // namespace course
