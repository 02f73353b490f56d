#include "course/spin.hpp"

#include <cmath>

#include "course/moving_spike.hpp"

namespace course {

namespace {
constexpr float kDegreesPerFrame = 5;
}  // namespace

void Spin::Update() {
    bool left = !movingSpike || movingSpike->moveLeft;
    core::GameObject& self = gameObject();
    // Kept within a turn so a long run does not wear the angle's precision away.
    float angle = self.localRotation() + (left ? kDegreesPerFrame : -kDegreesPerFrame);
    self.SetLocalRotation(std::remainder(angle, 360.0f));
}

}  // namespace course
