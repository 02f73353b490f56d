#pragma once

// A spike that jerks sideways with a rattle, then goes back to its rest place and waits there
// for a while. The two kinds on the hill (ShakingMovingSpike, ShakingMovingSpike2) differ only in
// how far from the middle they rest, how fast they jerk and how they come back.

#include "core/audio.hpp"
#include "core/object.hpp"

namespace course {

class ShakingSpike : public core::Behaviour {
  public:
    // How the spike comes back: easing the same fraction of the way each frame as it jerks out,
    // or drifting at `driftSpeed`, so a long jerk may still be on its way home when the next
    // one comes.
    enum class Return { Ease, Drift };

    bool shake = false;  // true while the spike jerks
    float interval = 0;  // seconds of rest between jerks
    core::Ref<core::AudioSource> au;

    // The rest place is twice a draw within +-restSpread from the middle, as the jerk's is
    // twice a draw within +-0.7.
    float restSpread = 0.4f;
    float jerkRate = 7;  // the fraction of the way eased per second of a jerk
    Return back = Return::Ease;
    float driftSpeed = 0.7f;  // world units per second on the way back, for Return::Drift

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
