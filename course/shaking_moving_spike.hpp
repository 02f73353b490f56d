#pragma once

// A spike that jerks sideways with a rattle, then settles at its rest place for a while.

#include "core/audio.hpp"
#include "core/object.hpp"

namespace course {

class ShakingMovingSpike : public core::Behaviour {
  public:
    bool shake = false;  // true while the spike jerks
    float interval = 0;  // seconds of rest between jerks
    core::Ref<core::AudioSource> au;

    void Start() override;
    void Update() override;

    core::Vec3 spikePos() const { return spikePos_; }
    core::Vec3 tempSpikePos() const { return tempSpikePos_; }

  private:
    core::Sequence ChangePosition();

    core::Vec3 spikePos_;
    core::Vec3 tempSpikePos_;
};

}  // namespace course
