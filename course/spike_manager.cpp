#include "course/spike_manager.hpp"

#include <cmath>
#include <vector>

#include "core/engine.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "run/manager_game.hpp"

namespace course {

namespace {
// Heights are sums of float steps: two neighbours may differ from the step by a rounding.
constexpr float kHeightSlack = 0.01f;

}  // namespace

core::GameObject* SpikeManager::CheckPointGround(int index) const {
    const auto& grounds = groundSpawner->checkPointGrounds;
    if (index < 0 || index >= static_cast<int>(grounds.size())) return nullptr;
    return grounds[index].get();
}

void SpikeManager::SetSpike(int cp1Index, int cp2Index, const core::GameObject& highestCheckPoint) {
    int score = gameMan ? gameMan->score : 0;
    if (score <= 29)
        spikeSize = spikeSize1;
    else if (score <= 44)
        spikeSize = spikeSize2;
    else if (score <= 59)
        spikeSize = spikeSize3;
    else
        spikeSize = spikeSize4;
    if (score < 18 || !groundSpawner) return;

    // Right above the other flag the moved flag's own ground takes the spikes; further up, the
    // ground just below it.
    int gap = cp1Index - cp2Index;
    int targetIndex;
    if (gap == 1)
        targetIndex = cp1Index;
    else if (gap == 2 || gap == 3 || (gap == 4 && score >= 31))
        targetIndex = cp1Index - 1;
    else
        return;
    core::GameObject* target = CheckPointGround(targetIndex);
    core::GameObject* guard = CheckPointGround(targetIndex - 1);
    if (!target || !guard) return;
    core::GameObject* targetHolder = SpikeHolderOf(*target);
    core::GameObject* guardHolder = SpikeHolderOf(*guard);
    if (!targetHolder || !guardHolder) return;
    if (guardHolder->activeSelf()) return;
    // Only neighbours in the column: a closed or hazard ground between them leaves both bare.
    float d = groundSpawner->distanceToNextSpawn;
    if (std::abs(target->position().y - guard->position().y) > d + kHeightSlack) return;

    targetHolder->SetActive(true);

    // The paired slot away from the flag: a flag on the right puts it on the left.
    int side = highestCheckPoint.position().x >= 0 ? 0 : 2;
    core::Random& random = engine().random();
    std::vector<int> slots;
    if (gap == 1) {
        if (random.RandomInt(0, 3) == 0)
            slots = {GroundLayout::kCentreSlot};
        else
            slots = {GroundLayout::kCentreSlot, side};
    } else if (random.RandomInt(0, 2) == 0) {
        slots = {0, 2};
    } else if (random.RandomInt(0, 2) == 0) {
        slots = {GroundLayout::kCentreSlot};
    } else {
        slots = {GroundLayout::kCentreSlot, side};
    }
    for (int i : slots) {
        if (i >= targetHolder->childCount()) continue;
        core::GameObject* slot = targetHolder->child(i);
        slot->SetActive(true);
        slot->SetLocalScale(spikeSize);
    }
}

}  // namespace course
