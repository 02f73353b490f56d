#pragma once

// A plant on a step that shakes and puffs petals when the player brushes past it.

#include "core/animator.hpp"
#include "core/object.hpp"

namespace onboarding {
class DelayDisable;
}

namespace course {

class Plant : public core::Behaviour {
  public:
    core::Ref<onboarding::DelayDisable> plantParticle;  // switches itself off after its duration
    core::Ref<core::Animator> anim;                     // has a state "PlantShake"

    // While the petals of the last touch still show, further touches do nothing.
    void OnTriggerEnter(core::GameObject& other) override;
};

}  // namespace course
