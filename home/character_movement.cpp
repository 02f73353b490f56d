#include "home/character_movement.hpp"

#include <algorithm>
#include <cmath>

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "home/garden_layout.hpp"

namespace home {

namespace {

constexpr float kArrived = 0.05f;
constexpr float kNear = 0.3f;  // a ladder this close is taken; the walk slows this close
constexpr float kMaxSize = 0.21f;

}  // namespace

void CharacterMovement::Start() {
    if (gameObject().childCount() > 0) child_ = gameObject().child(GardenCreatureLayout::kLook);
    speedMin_ = speed - 0.1f;
    speedMax_ = speed + 0.1f;
    SetLevelAndSize(false);
    groundLevel = static_cast<float>(engine().random().RandomInt(0, Garden::kLevels));
    SetXPos();
    core::Vec3 p = gameObject().position();
    gameObject().SetPosition({xPos_, Garden::CreatureHeight(groundLevel), p.z});
    if (engine().random().RandomInt(0, 2) == 1)
        StartSequence(Idling());
    else
        Move();
}

void CharacterMovement::SetLevelAndSize(bool glow) {
    int before = level;
    int t = engine().store().GetInt(keys::Character(index));
    totalExp = t;
    float size;
    if (t < 2) {
        level = 1;
        subExp = t;
        expMax = 2;
        size = 0.13f;
    } else if (t < 5) {
        level = 2;
        subExp = t - 2;
        expMax = 3;
        size = 0.144f;
    } else {
        level = 3 + (t - 5) / 5;
        subExp = (t - 5) % 5;
        expMax = 5;
        // One float step per level, as the sizes were tuned; past the cap more steps change
        // nothing, so stop there.
        size = 0.158f;
        for (int l = 3; l < level && size < kMaxSize; ++l) size += 0.008f;
    }
    float s = std::min(size, kMaxSize);
    gameObject().SetLocalScale({s, s, s});
    // The tapped box is made at the size the creature has then; remaking it fits the new size.
    if (gameObject().childCount() > GardenCreatureLayout::kBody) {
        core::GameObject* box = gameObject().child(GardenCreatureLayout::kBody);
        if (box->activeSelf()) {
            box->SetActive(false);
            box->SetActive(true);
        }
    }
    if (glow && level > before) StartSequence(Glow());
}

void CharacterMovement::SetXPos() {
    int band = Garden::Band(groundLevel);
    if (band < 0) return;
    const Garden::Range& r = Garden::kWalkable[band];
    xPos_ = engine().random().RandomFloat(r.min, r.max);
}

void CharacterMovement::SetAnimationSpeed(float value) {
    if (animator) animator->speed = value;
}

void CharacterMovement::SetMovement(int value) {
    if (animator) animator->SetInteger("Movement", value);
}

void CharacterMovement::FaceTarget() {
    if (!child_) return;
    child_->SetLocalScale(gameObject().position().x < xPos_ ? core::Vec3{1, 1, 1}
                                                            : core::Vec3{-1, 1, 1});
}

void CharacterMovement::Move() {
    // Small creatures step faster, big ones slower.
    float step = engine().random().RandomFloat(0.9f, 1.3f);
    if (level <= 2) step += 0.15f;
    if (level >= 7) step -= 0.15f;
    SetAnimationSpeed(step);
    SetMovement(1);
    SetXPos();
    speed = engine().random().RandomFloat(speedMin_, speedMax_);
    FaceTarget();
}

void CharacterMovement::Update() {
    core::GameObject& self = gameObject();
    core::Vec3 p = self.position();
    core::Vec3 target{xPos_, Garden::CreatureHeight(groundLevel), p.z};
    self.SetPosition(core::StepToward(p, target, engine().clock().deltaTime * speed));
    if (idle_) return;

    float x = self.position().x;
    float gap = std::abs(x - xPos_);
    if (gap < kArrived) {
        const core::Ref<core::GameObject>* ladders[] = {&ladder1, &ladder2, &ladder3};
        for (int k = 1; k <= 3; ++k) {
            core::GameObject* ladder = ladders[k - 1]->get();
            if (!ladder || std::abs(ladder->position().x - x) >= kNear) continue;
            // Ladder k joins levels k - 1 and k; one that does not touch this level is passed.
            if (groundLevel == static_cast<float>(k - 1)) {
                StartSequence(UpLadderTo(k));
                return;
            }
            if (groundLevel == static_cast<float>(k)) {
                StartSequence(DownLadderTo(k - 1));
                return;
            }
        }
        StartSequence(Idling());
    } else if (gap < kNear) {
        // Slows down as it reaches the target.
        if (speed != speedMin_ - 0.1f) {
            speed = speedMin_ - 0.1f;
            SetAnimationSpeed(0.7f);
        }
    }
}

core::Sequence CharacterMovement::Idling() {
    core::Random& random = engine().random();
    idle_ = true;
    SetAnimationSpeed(random.RandomFloat(1, 1.2f));
    SetMovement(0);
    if (random.RandomInt(0, 2) == 1) {
        co_await core::Wait(random.RandomInt(1, 3));
    } else {
        co_await core::Wait(random.RandomFloat(1.5f, 4.3f));
        SetMovement(-1);  // a long rest: it lies down
        co_await core::Wait(random.RandomInt(3, 6));
        co_await core::Wait(random.RandomInt(1, 3));
    }
    SetMovement(0);
    co_await core::Wait(1);
    SetMovement(1);
    co_await core::Wait(0.1);
    idle_ = false;
    Move();
}

core::Sequence CharacterMovement::UpLadderTo(int target) {
    // Part of the way up first.
    return ClimbLadder(static_cast<float>(target - 1) + 0.43f, target, 2);
}

core::Sequence CharacterMovement::DownLadderTo(int target) {
    return ClimbLadder(static_cast<float>(target) + 0.43f, target, 3);
}

// Both climbs: a level partway along the ladder, then the target level, a rest at each.
core::Sequence CharacterMovement::ClimbLadder(float midway, int target, float extraSpeed) {
    core::Random& random = engine().random();
    idle_ = true;
    groundLevel = midway;
    speed = speedMax_ + extraSpeed;
    SetMovement(2);
    SetAnimationSpeed(1);
    co_await core::Wait(random.RandomFloat(0.9f, 1.5f));
    groundLevel = static_cast<float>(target);
    if (animator) animator->Play("Jump");
    co_await core::Wait(random.RandomFloat(0.9f, 1.5f));
    idle_ = false;
    Move();
}

void CharacterMovement::GoToFeedPosition() {
    // A rest or a climb under way goes on; only the walking target changes, later.
    float step = engine().random().RandomFloat(0.9f, 1.3f);
    if (level <= 2) step += 0.15f;
    if (level >= 7) step -= 0.15f;
    SetAnimationSpeed(step);
    int band = Garden::Band(groundLevel);
    if (band >= 0) StartSequence(DelayMove(Garden::kFeedDelay[band], Garden::kFeedX[band]));
    speed = engine().random().RandomFloat(speedMin_, speedMax_);
    FaceTarget();
}

core::Sequence CharacterMovement::DelayMove(float duration, float x) {
    co_await core::Wait(duration);
    SetMovement(1);
    xPos_ = x;
}

core::Sequence CharacterMovement::Glow() {
    if (glowObj) glowObj->SetActive(true);
    co_await core::Wait(2);
    if (glowObj) glowObj->SetActive(false);
}

}  // namespace home
