#pragma once

// Plays a named animation from its start each time the player touches the object.

#include <string>

#include "core/animator.hpp"
#include "core/object.hpp"

namespace course {

class PlayAnimationOnTrigger : public core::Behaviour {
  public:
    core::Ref<core::Animator> anim;
    std::string animName;

    void OnTriggerEnter(core::GameObject& other) override;
};

}  // namespace course
