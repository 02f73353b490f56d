#pragma once

// Turns its object each frame the way the player walks.

#include "core/object.hpp"

namespace run {
class PlayerController;
}

namespace course {

class Roll : public core::Behaviour {
  public:
    core::Ref<run::PlayerController> player;  // read for its direction
    float rollSpeed = 0;                      // degrees per frame

    // Per frame, not per second: it turns faster at higher frame rates and ignores the pace.
    void Update() override;
};

}  // namespace course
