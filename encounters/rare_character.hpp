#pragma once

// The rare creature of a run: shows up on the top step, climbs ahead of the player one step at a
// time, and flies to the corner of the view when the player catches it.

#include "core/animator.hpp"
#include "core/object.hpp"

namespace course {
class GroundSpawner;
}

namespace encounters {

class RareCharacter : public core::Behaviour {
  public:
    core::Ref<course::GroundSpawner> ground;
    core::Vec3 movePos;
    int groundIndex = 0;
    core::Ref<core::Animator> anim;
    // A point of the view, so the caught creature stays in the screen's corner as it climbs.
    core::Ref<core::GameObject> topLeft;
    core::Ref<core::GameObject> player;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(core::GameObject& other) override;

    bool caught() const { return caught_; }

  private:
    void SetMovePos();
    void SetMovement(int value);
    core::Vec3 StepPosition() const;
    core::Sequence Jump();
    core::Sequence Caught();

    float speed_ = 3;
    bool caught_ = false;
    bool flying_ = false;  // on its way to the corner, which rides with the camera
};

}  // namespace encounters
