#pragma once

// A garden creature's eyes: now and then they blink, blink twice or look around.

#include "core/animator.hpp"
#include "core/object.hpp"

namespace home {

class EyeBlink : public core::Behaviour {
  public:
    // States "Eye" (one blink), "BlinkTwice" and "LookAround" (about four seconds).
    core::Ref<core::Animator> eyeAnimator;

    void Start() override;

  private:
    core::Sequence EyeAnim();
};

}  // namespace home
