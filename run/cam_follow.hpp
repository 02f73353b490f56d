#pragma once

// Keeps the player in view and shakes the view on impacts.

#include "core/object.hpp"
#include "core/render.hpp"

namespace run {

class CamFollow : public core::Behaviour {
  public:
    core::Ref<core::GameObject> player;
    int followSpeed = 5;
    bool follow = true;

    void Update() override;

    // Started on the camera by their callers: a fall or a defeated enemy, and lighter when the
    // player turns invincible or a boulder drops a step.
    core::Sequence CamShake();
    core::Sequence CamLightShake();

  private:
    core::Sequence Shake(float reach, int jitters);
};

}  // namespace run
