#pragma once

// Plays an animation controller at 0.7 of its speed, set once at start-up.

#include "core/animator.hpp"
#include "core/object.hpp"

namespace onboarding {

class SlowAnim : public core::Behaviour {
  public:
    core::Ref<core::Animator> anim;

    void Start() override;
};

}  // namespace onboarding
