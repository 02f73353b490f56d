#pragma once

// Turns its object 5 degrees a frame, rolling the way a linked moving spike slides.

#include "core/object.hpp"

namespace course {

class MovingSpike;

class Spin : public core::Behaviour {
  public:
    core::Ref<MovingSpike> movingSpike;  // may be empty: then it always turns counter-clockwise

    // Per frame, not per second: it turns faster at higher frame rates and ignores the pace.
    void Update() override;
};

}  // namespace course
