#pragma once

// The clean-up area that rides below the view: it hides and resets the perfect lines of the
// grounds it passes, switches off passed hill objects, and switches off a player who drops
// below it.

#include "core/math.hpp"
#include "core/object.hpp"

namespace course {

class GroundSpawner;

class Disabler : public core::Behaviour {
  public:
    core::Ref<core::GameObject> player;
    core::Color perfectLineColor;  // a perfect line's resting colour
    // Hill pieces this far below the area's top edge are behind it for good and are released,
    // so a long run holds a bounded number of them.
    core::Ref<GroundSpawner> spawner;
    float releaseDepth = 3;

    void Update() override;
    void OnTriggerEnter(core::GameObject& other) override;

  private:
    // Hides the perfect line at child `index` of the ground's child 0 and gives its picture
    // the resting colour back.
    void ResetLine(core::GameObject& ground);
};

}  // namespace course
