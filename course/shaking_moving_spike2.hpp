#pragma once

// A shaking spike that jerks out twice as fast as ShakingMovingSpike and drifts back slowly, so
// a long jerk may still be on its way home when the next one comes.

#include "course/shaking_spike.hpp"

namespace course {

class ShakingMovingSpike2 : public ShakingSpike {
  public:
    ShakingMovingSpike2() {
        restSpread = 0.3f;
        jerkRate = 14;
        back = Return::Drift;
        driftSpeed = 0.7f;
    }
};

}  // namespace course
