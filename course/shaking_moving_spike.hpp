#pragma once

// A shaking spike that rests near the middle of its step and eases home at the pace it jerks.

#include "course/shaking_spike.hpp"

namespace course {

class ShakingMovingSpike : public ShakingSpike {
  public:
    ShakingMovingSpike() {
        restSpread = 0.4f;
        jerkRate = 7;
        back = Return::Ease;
    }
};

}  // namespace course
