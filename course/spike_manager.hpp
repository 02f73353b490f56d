#pragma once

// Puts spikes in the slots of the normal ground at or just below a flag that has just moved,
// sized by the score, on the side away from the flag.

#include "core/math.hpp"
#include "core/object.hpp"

namespace run {
class ManagerGame;
}

namespace course {

class GroundSpawner;

class SpikeManager : public core::Behaviour {
  public:
    core::Ref<GroundSpawner> groundSpawner;
    core::Ref<run::ManagerGame> gameMan;
    // The local scale of each spike placed; one of the four below, chosen at every call.
    core::Vec3 spikeSize{1, 1, 1};
    core::Vec3 spikeSize1{1, 1, 1};  // below 30 points
    core::Vec3 spikeSize2{1, 1, 1};  // 30 to 44
    core::Vec3 spikeSize3{1, 1, 1};  // 45 to 59
    core::Vec3 spikeSize4{1, 1, 1};  // from 60 on

    // `cp1Index` is the checkpoint-ground index of the flag that just moved, `cp2Index` the other
    // flag's; `highestCheckPoint` is the flag that moved (its side picks the paired slot).
    void SetSpike(int cp1Index, int cp2Index, const core::GameObject& highestCheckPoint);

  private:
    core::GameObject* CheckPointGround(int index) const;
};

}  // namespace course
