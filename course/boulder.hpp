#pragma once

// A boulder that rests above the top of the column and drops one step at a time down the hill.

#include "core/object.hpp"

namespace run {
class CamFollow;
}

namespace course {

class GroundSpawner;

class Boulder : public core::Behaviour {
  public:
    core::Ref<run::CamFollow> cam;
    core::Ref<GroundSpawner> ground;
    int groundIndex = 0;
    core::Ref<core::GameObject> bottomDisabler;
    // The picture that rolls as the boulder moves (a child, so the collider does not turn).
    core::Ref<core::GameObject> roller;

    void Start() override;
    void Update() override;
    core::Sequence StartDrop();

    core::Vec3 movePos() const { return movePos_; }

  private:
    void SetMovePos();
    core::Vec3 movePos_;
};

}  // namespace course
