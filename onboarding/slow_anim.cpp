/*
 * Sets the animator's speed once in `Start`; without an animator it does nothing.
 */
#include "onboarding/slow_anim.hpp"

namespace onboarding {

namespace {
constexpr float kSlowSpeed = 0.7f;
}  // namespace

void SlowAnim::Start() {
    if (anim) anim->speed = kSlowSpeed;
}

}  // namespace onboarding
