#pragma once

// The purple star of a run: shows up on the top step, settles onto it, and flies to the corner of
// the view when the player touches it.

#include "core/object.hpp"

namespace course {
class GroundSpawner;
}

namespace encounters {

class PurpleStar : public core::Behaviour {
  public:
    core::Ref<course::GroundSpawner> ground;
    int groundIndex = 0;
    core::Ref<core::GameObject> topLeftCorner;
    core::Ref<core::GameObject> player;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(core::GameObject& other) override;

    bool caught() const { return caught_; }
    core::Vec3 movePos() const { return movePos_; }

  private:
    void SetMovePos();

    core::Vec3 movePos_;
    float speed_ = 5;
    bool caught_ = false;
};

}  // namespace encounters
