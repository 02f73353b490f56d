#pragma once

// One checkpoint flag. The two flags leapfrog up the hill's normal grounds: a touch sends the
// touched flag a few normal grounds higher, above the other one, and asks for spikes and perfect
// lines on the normal grounds between the two.

#include <optional>

#include "core/object.hpp"

namespace run {
class ManagerGame;
}

namespace course {

class GroundSpawner;
class PerfectLineSpawner;
class SpikeManager;

class Checkpoint : public core::Behaviour {
  public:
    core::Ref<core::GameObject> pole;
    // Shown for a moment after a touch; while it shows, touches are ignored.
    core::Ref<core::GameObject> poleWithAnimation;
    core::Ref<run::ManagerGame> gameMan;
    core::Ref<GroundSpawner> groundSpawner;
    core::Ref<Checkpoint> otherCPoint;
    float offsetFromGroundLvl = 0;
    // Index into the spawner's `checkPointGrounds`; empty until the first placement, read as 0.
    std::optional<int> groundIndex;
    core::Ref<SpikeManager> spikeManager;
    core::Ref<PerfectLineSpawner> perfectLineSpawner;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(core::GameObject& other) override;

    // Aims at the normal ground of the current index (after a zap has set both flags' indices).
    void SetCPLocation();

    float cpLocationY() const { return cpLocationY_; }

  private:
    void MoveToNext();
    // Aims the glide at a normal ground; an index past either end aims at the nearest ground.
    void AimAt(int index);
    int Score() const;
    int OtherIndex() const;
    core::Sequence DelayStart();
    core::Sequence DeactivateFlag();

    float cpLocationY_ = 0;
};

}  // namespace course
