#pragma once

// Destroys another object when its own object is tapped (a card that closes itself).

#include "core/object.hpp"

namespace onboarding {

class DestroyOnClick : public core::Behaviour {
  public:
    core::Ref<core::GameObject> toDestroy;

    void OnTap() override;
};

}  // namespace onboarding
