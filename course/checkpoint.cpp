/*
 * Moves a flag in two halves: MoveToNext chooses a ground index and AimAt turns it into the height
 * cpLocationY_, then Update glides there over the following frames. The first move comes from
 * DelayStart, later ones from the player's touch. After each move both flags' indices go to the
 * line spawner and, at high scores, to the spike manager.
 */
#include "course/checkpoint.hpp"

#include <algorithm>
#include <cmath>

#include "core/engine.hpp"
#include "course/ground_spawner.hpp"
#include "course/perfect_line_spawner.hpp"
#include "course/spike_manager.hpp"
#include "course/tags.hpp"
#include "run/manager_game.hpp"

namespace course {

namespace {
// Closer than this, the flag is where it should be and stops gliding.
constexpr float kCloseEnough = 0.05f;
constexpr float kGlideRate = 10;
constexpr double kWaveSeconds = 0.8;
// Spikes join the flags' moves from this score on.
constexpr int kSpikesFromScore = 101;
}  // namespace

void Checkpoint::Start() {
    StartSequence(DelayStart());
}

core::Sequence Checkpoint::DelayStart() {
    // The spawner's first grounds arrive over about 0.4 seconds, so its default delay of 1 lets
    // them be listed before the flag picks one.
    co_await core::Wait(groundSpawner ? groundSpawner->delayStart : 0);
    groundIndex = 0;
    MoveToNext();
}

void Checkpoint::Update() {
    if (!groundIndex) return;
    core::GameObject& self = gameObject();
    core::Vec3 p = self.position();
    if (std::abs(p.y - cpLocationY_) <= kCloseEnough) return;
    // Covers a share of the remaining distance, 20% in a 0.02 second frame. The cap of 1 keeps a
    // long frame from overshooting.
    float t = std::min(engine().clock().deltaTime * kGlideRate, 1.0f);
    self.SetPosition({p.x, p.y + (cpLocationY_ - p.y) * t, 0});
}

void Checkpoint::OnTriggerEnter(core::GameObject& other) {
    if (other.tag != tags::kPlayer) return;
    if (poleWithAnimation && poleWithAnimation->activeSelf()) return;
    if (pole) pole->SetActive(false);
    if (poleWithAnimation) poleWithAnimation->SetActive(true);
    MoveToNext();
    StartSequence(DeactivateFlag());
}

// Swapping the poles back also makes the flag accept touches again.
core::Sequence Checkpoint::DeactivateFlag() {
    co_await core::Wait(kWaveSeconds);
    if (pole) pole->SetActive(true);
    if (poleWithAnimation) poleWithAnimation->SetActive(false);
}

int Checkpoint::Score() const {
    return gameMan ? gameMan->score : 0;
}

int Checkpoint::OtherIndex() const {
    return otherCPoint ? otherCPoint->groundIndex.value_or(0) : 0;
}

void Checkpoint::AimAt(int index) {
    if (!groundSpawner || groundSpawner->checkPointGrounds.empty()) return;
    const auto& grounds = groundSpawner->checkPointGrounds;
    index = std::clamp(index, 0, static_cast<int>(grounds.size()) - 1);
    // A released ground reads empty; the flag then keeps its previous target.
    if (!grounds[index]) return;
    cpLocationY_ = grounds[index]->position().y + offsetFromGroundLvl;
}

void Checkpoint::MoveToNext() {
    core::Random& random = engine().random();
    int score = Score();
    // The upper bound is exclusive: steps are 1 to 2 at score 0, 2 to 3 up to score 9, and 2 to 4
    // from then on.
    int step = score <= 0   ? random.RandomInt(1, 3)
               : score <= 9 ? random.RandomInt(2, 4)
                            : random.RandomInt(2, 5);
    // With this flag at 2, the other at 6 and a step of 3, the sum 5 is below the other, so the
    // index becomes 7.
    if (groundIndex) *groundIndex += step;
    // Never below the other flag; sharing its normal ground is allowed.
    if (groundIndex && otherCPoint && otherCPoint->groundIndex &&
        *groundIndex < *otherCPoint->groundIndex)
        groundIndex = *otherCPoint->groundIndex + 1;
    int count = groundSpawner ? static_cast<int>(groundSpawner->checkPointGrounds.size()) : 0;
    // Runs after the leapfrog, which may have gone past the top: with 10 grounds, 11 becomes 9.
    if (groundIndex && count > 0 && *groundIndex >= count) groundIndex = count - 1;
    AimAt(groundIndex.value_or(0));

    int mine = groundIndex.value_or(0);
    if (score >= kSpikesFromScore && spikeManager)
        spikeManager->SetSpike(mine, OtherIndex(), gameObject());
    if (perfectLineSpawner) perfectLineSpawner->SetLines(mine, OtherIndex(), gameObject());
}

// Takes no step and leaves the spikes alone, so the indices must be set on both flags before this
// call.
void Checkpoint::SetCPLocation() {
    AimAt(groundIndex.value_or(0));
    if (perfectLineSpawner)
        perfectLineSpawner->SetLines(groundIndex.value_or(0), OtherIndex(), gameObject());
}

}  // namespace course
