#pragma once

// A spike that leaps to a new random place on its step at a steady beat.

#include "core/audio.hpp"
#include "core/object.hpp"

namespace course {

class CrazySpinningSpike : public core::Behaviour {
  public:
    float interval = 0;  // seconds between jumps
    core::Ref<core::AudioSource> au;

    void Start() override;
    void Update() override;

    core::Vec3 spikePos() const { return spikePos_; }

  private:
    core::Sequence ChangePosition();

    core::Vec3 spikePos_;
};

}  // namespace course
