#pragma once

// A spike that slides from side to side across its step, turning at the scatter half-width.

#include "core/object.hpp"

namespace course {

class MovingSpike : public core::Behaviour {
  public:
    bool moveLeft = false;
    float speed = 0;  // world units per second

    void Update() override;
};

}  // namespace course
