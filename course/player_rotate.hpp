#pragma once

// Turns its object 5 degrees a frame, counter-clockwise.

#include "core/object.hpp"

namespace course {

class PlayerRotate : public core::Behaviour {
  public:
    // Per frame, not per second: it turns faster at higher frame rates and ignores the pace.
    void Update() override;
};

}  // namespace course
