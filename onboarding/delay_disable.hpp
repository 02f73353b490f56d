#pragma once

// Switches its own object off a while after being asked to (effects that show for a moment).

#include "core/object.hpp"

namespace onboarding {

class DelayDisable : public core::Behaviour {
  public:
    float duration = 0;  // seconds of game time

    // Started by whoever shows the object; ends with the object when it is switched off sooner.
    core::Sequence DelayDisablee();
};

}  // namespace onboarding
