#pragma once

// A perfect line: jumping through it counts a perfect jump, colours it and flashes its effect.

#include "core/animator.hpp"
#include "core/math.hpp"
#include "core/object.hpp"
#include "core/render.hpp"

namespace run {
class PlayerController;
}

namespace course {

class PerfectLine : public core::Behaviour {
  public:
    core::Ref<core::SpriteRenderer> line;
    core::Color lightBlue{0.45f, 0.8f, 1.0f, 1};
    // The perfect jump is counted by this player's run manager.
    core::Ref<run::PlayerController> player;
    // Switched on for a moment at each perfect jump.
    core::Ref<core::Animator> perfectAnim;

    void OnTriggerEnter(core::GameObject& other) override;
    void OnDisable() override;

  private:
    core::Sequence DelayDisableAnim();
};

}  // namespace course
