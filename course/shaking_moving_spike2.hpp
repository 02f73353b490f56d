#pragma once

// A spike that jerks out twice as fast as ShakingMovingSpike and drifts back slowly, so a long
// jerk may still be on its way home when the next one comes.

#include "core/audio.hpp"
#include "core/object.hpp"

namespace course {

class ShakingMovingSpike2 : public core::Behaviour {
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
