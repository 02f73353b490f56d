#pragma once

// A bought turtle: walks to a random spot of its own level, pauses half a second, walks on.

#include "core/object.hpp"

namespace home {

class TurtleMovement : public core::Behaviour {
  public:
    float groundLevel = 0;                  // 0 (lowest) to 3, from the scene data; never changed
    float speed = 0.7f;                     // configured at start-up; afterwards the current speed
    core::Ref<core::GameObject> toCollect;  // the coin indicator hung on it, if any

    // Places it on its level and starts walking or pausing.
    void Start() override;
    // Walks toward the target; pauses on arrival.
    void Update() override;

    float xPos() const { return xPos_; }
    float speedMin() const { return speedMin_; }
    float speedMax() const { return speedMax_; }

  private:
    void SetXPos();
    void Move();
    core::Sequence Idling();

    core::Ref<core::GameObject> child_;
    float xPos_ = 0;
    float speedMin_ = 0, speedMax_ = 0;
    bool idle_ = false;
};

}  // namespace home
