/*
 * Moves the player's creature from frame to frame and turns taps, trigger contacts and
 * invincibility into score, speed and state changes. Update walks it sideways, takes a tap as one
 * step up and glides it toward playerY_, while OnTriggerEnter sets the walking direction that
 * later frames use. Timed effects run as sequences that write the same moveSpeed, disableTap,
 * isJumping and characterAnimPos_ fields Update works with, so their timing matters. Start has to
 * run first, because it records the normal speed and resting height that those sequences restore.
 */
#include "run/player_controller.hpp"

#include <algorithm>
#include <string_view>

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "course/checkpoint.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/tags.hpp"
#include "run/cam_follow.hpp"
#include "run/manager_game.hpp"

namespace run {

float PlayerController::GroundY(int index) const {
    return groundSpawner->GroundPosition(index).y;
}

// Shortens a step so it ends on the nearest limit in its way. Each matching limit can only pull
// `to` closer: going right from 0 to 3 with limits at 2 and 1, it becomes 2 and then 1. Starting
// exactly on a limit counts as blocked, so the creature holds there until moveLeft flips.
float PlayerController::WithinLimits(float from, float to) const {
    if (currentGroundIndex_ >= static_cast<int>(groundSpawner->grounds.size())) return to;
    core::GameObject* ground = groundSpawner->grounds[currentGroundIndex_].get();
    if (!ground) return to;
    // Asked every frame of every step: the tags are told apart by their length first, and only
    // a limit's place is read.
    static constexpr std::string_view kLeft[] = {tags::kLeftBoundary, tags::kOffHillLeft};
    static constexpr std::string_view kRight[] = {tags::kRightBoundary, tags::kOffHillRight};
    auto among = [](const std::string& tag, const std::string_view(&names)[2]) {
        return tag == names[0] || tag == names[1];
    };
    for (int i = 0; i < ground->childCount(); ++i) {
        const core::GameObject& limit = *ground->child(i);
        const std::string& tag = limit.tag;
        if (among(tag, kLeft)) {
            const float x = limit.position().x;
            if (to < x && from >= x) to = x;
        } else if (among(tag, kRight)) {
            const float x = limit.position().x;
            if (to > x && from <= x) to = x;
        }
    }
    return to;
}

void PlayerController::Start() {
    // A moveSpeed of 4 gives a slow pace of 2.6.
    slowSpeed_ = moveSpeed - 1.4f;
    oriSpeed_ = moveSpeed;
    if (characterAnim) {
        characterAnimOriPos_ = characterAnim->localPosition().y;
        characterAnimPos_ = characterAnimOriPos_;
    }
    playerY_ = GroundY(currentGroundIndex_) + course::kWalkHeight;
    StartSequence(DelayStart());
}

core::Sequence PlayerController::DelayStart() {
    co_await core::Wait(groundSpawner->delayStart);
    disableTap = false;
}

void PlayerController::Update() {
    core::GameObject& self = gameObject();
    float dt = engine().clock().deltaTime;
    // NoSpeed sets 0 once, but this line overwrites it each frame until zap_ drops, so the
    // creature creeps at 0.1 during a zap.
    if (zap_) moveSpeed = 0.1f;

    core::Vec3 p = self.position();
    p.x = WithinLimits(p.x, p.x + (moveLeft ? -1.0f : 1.0f) * dt * moveSpeed);
    self.SetPosition(p);

    if (engine().TapReaches(gameObject()) && !disableTap &&
        currentGroundIndex_ + 1 < static_cast<int>(groundSpawner->grounds.size())) {
        // Index and score change on the tap itself; the creature only begins gliding to the new
        // playerY_ below.
        ++currentGroundIndex_;
        gameMan->IncreaseScore();
        playerY_ = GroundY(currentGroundIndex_) + course::kWalkHeight;
        isJumping = true;
        StartSequence(SlowSpeed());
        groundSpawner->SpawnGround();
    }

    p = self.position();
    core::Vec3 target = core::StepToward(p, {p.x, playerY_, p.z}, dt * jumpSpeed);
    self.SetPosition({target.x, target.y, 0});

    if (characterAnim) {
        core::Vec3 local = characterAnim->localPosition();
        float t = core::Clamp01(dt * 20);
        characterAnim->SetLocalPosition(
            {local.x, core::EaseToward(local.y, characterAnimPos_, t), 0});
    }
}

core::Sequence PlayerController::SlowSpeed() {
    moveSpeed = slowSpeed_;
    co_await core::Wait(0.2);
    int i = GetInactiveParticles();
    if (i != -1) leafParticles[i]->SetActive(true);
    moveSpeed = oriSpeed_;
    co_await core::Wait(0.2);
    // A tap during the last 0.2 seconds has put moveSpeed back to slowSpeed_, so the test fails
    // and that later sequence ends the jump instead. Exact comparison works because oriSpeed_ was
    // assigned unchanged.
    if (moveSpeed == oriSpeed_) isJumping = false;
    co_await core::Wait(2);
    if (i != -1 && leafParticles[i]) leafParticles[i]->SetActive(false);
}

int PlayerController::GetInactiveParticles() const {
    for (size_t i = 0; i < leafParticles.size(); ++i)
        if (leafParticles[i] && !leafParticles[i]->activeSelf()) return static_cast<int>(i);
    return -1;
}

void PlayerController::OnTriggerEnter(core::GameObject& other) {
    const std::string& tag = other.tag;
    // While invincible, a hill edge turns the creature like an ordinary boundary; otherwise the
    // same tag falls through to the game-over branch further down. The sign of the figure's x
    // scale is its facing, flipped only when it is wrong, so touching the same side twice does not
    // turn it back.
    if (tag == tags::kLeftBoundary || (tag == tags::kOffHillLeft && invincible_)) {
        moveLeft = false;
        if (characterAnim && characterAnim->localScale().x < 0) {
            core::Vec3 s = characterAnim->localScale();
            characterAnim->SetLocalScale({-s.x, s.y, s.z});
        }
        StartSequence(MiniHopAnim());
        if (bounceSound) bounceSound->Play();
    } else if (tag == tags::kRightBoundary || (tag == tags::kOffHillRight && invincible_)) {
        moveLeft = true;
        if (characterAnim && characterAnim->localScale().x > 0) {
            core::Vec3 s = characterAnim->localScale();
            characterAnim->SetLocalScale({-s.x, s.y, s.z});
        }
        StartSequence(MiniHopAnim());
        if (bounceSound) bounceSound->Play();
    } else if ((tag == tags::kDie && !invincible_) || tag == tags::kOffHillLeft ||
               tag == tags::kOffHillRight) {
        gameMan->GameOver();
    } else if (tag == tags::kRareCharacter && !gameMan->rareCharacterCaught) {
        gameMan->caughtRareCharacter();
    } else if (tag == tags::kPurpleStar && !gameMan->caughtStar) {
        gameMan->StartSequence(gameMan->CaughtPurpleStar());
    } else if (tag == tags::kCoin) {
        other.SetActive(false);
        gameMan->increaseCoinCount();
    }
}

core::Sequence PlayerController::MiniHopAnim() {
    // Only the target height changes here; Update eases the figure up to it and, after 0.1
    // seconds, back.
    characterAnimPos_ = characterAnimOriPos_ + 1;
    co_await core::Wait(0.1);
    characterAnimPos_ = characterAnimOriPos_;
}

void PlayerController::Perfect() {
    gameMan->increasePerfectJump();
}

void PlayerController::Invincible(bool revive) {
    // Clears earlier sequences before anything new starts, so an older countdown cannot end this
    // invincibility early and a pending SlowSpeed cannot restore the walking speed in the middle
    // of the zap.
    StopAllSequences();
    invincible_ = true;
    if (invincibleAnim) invincibleAnim->SetEnabled(true);
    if (invincibleParticle) invincibleParticle->SetActive(true);
    if (cam) cam->StartSequence(cam->CamLightShake());
    if (runAnim) runAnim->speed = 2;
    Zap();
    StartSequence(DelayStopInvincible(revive));
}

void PlayerController::Zap() {
    zap_ = true;
    disableTap = true;
    StartSequence(NoSpeed());
    currentGroundIndex_ += kZapSteps;
    for (int i = 0; i < kZapSteps; ++i) gameMan->IncreaseScore();
    // The spawner keeps at least kZapSteps steps above the player once its first pieces are down.
    currentGroundIndex_ =
        std::min(currentGroundIndex_, static_cast<int>(groundSpawner->grounds.size()) - 1);
    playerY_ = GroundY(currentGroundIndex_) + course::kWalkHeight;
    isJumping = true;
    for (int i = 0; i < kZapSteps; ++i) groundSpawner->SpawnGround();
    // Both flags regroup on the landing ground, or on the second-highest checkpoint ground when
    // the landing ground is not one of them.
    const auto& checkPointGrounds = groundSpawner->checkPointGrounds;
    const core::GameObject* landing = groundSpawner->grounds[currentGroundIndex_].get();
    // The landing ground is near the top: search down from there and stop below it, so the
    // cost does not grow with the hill.
    int k = static_cast<int>(checkPointGrounds.size()) - 2;
    // Checkpoint grounds have to be ordered by rising height for the early stop to be right. With
    // 10 entries and no match, k stays 8.
    for (int i = static_cast<int>(checkPointGrounds.size()) - 1; i >= 0; --i) {
        const core::GameObject* ground = checkPointGrounds[i].get();
        if (ground == landing) {
            k = i;
            break;
        }
        if (!ground || ground->position().y < landing->position().y) break;
    }
    for (const auto& flag : {checkpoint1, checkpoint2})
        if (flag) flag->groundIndex = k;
    // Both flags hold the new index before either one is placed.
    for (const auto& flag : {checkpoint1, checkpoint2})
        if (flag) flag->SetCPLocation();
    if (zapSound) zapSound->Play();
}

core::Sequence PlayerController::NoSpeed() {
    moveSpeed = 0;
    co_await core::Wait(1.3);
    zap_ = false;
    disableTap = false;
    moveSpeed = oriSpeed_;
    co_await core::Wait(0.2);
    isJumping = false;
}

core::Sequence PlayerController::DelayStopInvincible(bool revive) {
    // Five more points, the first at once and the rest 0.1 seconds apart, on top of those from
    // Zap. Protection lasts 0.4 + 6 + 1 = 7.4 seconds, or 12.4 after a revive; the animation and
    // colours revert one second before it ends.
    for (int i = 0; i < 4; ++i) {
        gameMan->IncreaseScore();
        co_await core::Wait(0.1);
    }
    gameMan->IncreaseScore();
    co_await core::Wait(6);
    if (revive) co_await core::Wait(5);
    if (invincibleAnim) invincibleAnim->SetEnabled(false);
    if (runAnim) runAnim->speed = 1;
    if (body) body->color = core::colors::White;
    int selected = engine().store().GetInt(keys::kSelectedCharacter);
    if (leg1 && info && selected >= 0 && selected < info->Count())
        leg1->color = info->characterColors[selected];
    if (leg2 && leg1) leg2->color = leg1->color;
    co_await core::Wait(1);
    if (invincibleParticle) invincibleParticle->SetActive(false);
    invincible_ = false;
}

}  // namespace run
