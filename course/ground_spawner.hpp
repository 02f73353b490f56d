#pragma once

// Builds the hill: one column of ground pieces ahead of the player, from pools of normal and
// closed grounds and from hazard templates, with a challenge every few steps.

#include <vector>

#include "core/engine.hpp"
#include "core/object.hpp"

namespace run {
class ManagerGame;
}

namespace course {

class GroundSpawner : public core::Behaviour {
  public:
    core::Ref<run::ManagerGame> gameMan;
    std::vector<core::Ref<core::GameObject>> inactiveGrounds;
    std::vector<core::Ref<core::GameObject>> inactiveClosedGrounds;
    std::vector<core::Ref<core::GameObject>> grounds;
    std::vector<core::Ref<core::GameObject>> checkPointGrounds;
    float distanceToNextSpawn = 1.4f;
    float delayStart = 1;
    // The template the first entry of `grounds` was made from: the pool clones it.
    core::Template normalGround;
    core::Template closedGround;
    // The hazard grounds a challenge draws from, each as likely as the others; a boulder stretch
    // is as likely as kBoulderDraws of them together. The draw reads them in this order.
    std::vector<core::Template> hazardGrounds;
    static constexpr int kBoulderDraws = 3;
    core::Template superClosedGround;
    core::Template enemyGround;
    core::Template groundWithSign;
    core::Template boulderToSpawn;

    void Awake() override;
    void SpawnGround();
    // Pieces whose origin is below `height` have been passed by the clean-up area for good: they
    // are destroyed, and their entries in `grounds` and `checkPointGrounds` read empty from then
    // on. GroundPosition still tells where each was.
    void ReleaseBelow(float height);
    // Where the piece at `index` of `grounds` is, or was when it was released.
    core::Vec3 GroundPosition(int index) const;
    int releasedCount() const { return static_cast<int>(releasedAt_.size()); }

    int challengeCountDown() const { return challengeCountDown_; }

  private:
    core::GameObject& GetInactiveGround(core::Vec3 spawnPos);
    core::GameObject& GetInactiveClosedGround(core::Vec3 spawnPos);
    core::GameObject& TakeFromPool(std::vector<core::Ref<core::GameObject>>& pool,
                                   const core::Template& prefab, core::Vec3 spawnPos);
    // Makes a piece active at the top of the column.
    void Append(core::GameObject& piece, bool checkpoint);
    core::Vec3 At(float height) const;
    void PlacePlainGround(float height);
    void PlaceChallenge(float base);
    void DropBoulder();
    core::Sequence InitialSpawn();
    core::Sequence SpawnBoulder();

    std::vector<core::Vec3> releasedAt_;
    std::vector<core::Ref<core::GameObject>>
        boulders_;  // a boulder switches itself off below  // by index in `grounds`, for the
                    // released ones
    core::Ref<core::GameObject> groundToSpawn_;
    core::Template groundToSpawnTemplate_;
    int challengeCountDown_ = 0;
    int disabledCountDown_ = 0;
};

}  // namespace course
