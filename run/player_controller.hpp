#pragma once

// The player's creature: walks its step, turns at the limits, jumps one step per tap, and decides
// what hazards, coins and encounters do when it touches them.

#include <vector>

#include "common/character_info.hpp"
#include "core/animator.hpp"
#include "core/audio.hpp"
#include "core/object.hpp"
#include "core/render.hpp"

namespace course {
class Checkpoint;
class GroundSpawner;
}  // namespace course

namespace run {

class CamFollow;
class ManagerGame;

class PlayerController : public core::Behaviour {
  public:
    // How many steps, and points, a zap carries the creature up.
    static constexpr int kZapSteps = 5;
    float moveSpeed = 0;
    bool moveLeft = false;
    float jumpSpeed = 0;
    core::Ref<course::GroundSpawner> groundSpawner;
    core::Ref<CamFollow> cam;
    bool disableTap = true;
    core::Ref<ManagerGame> gameMan;
    core::Ref<course::Checkpoint> checkpoint1, checkpoint2;
    bool isJumping = false;
    core::Ref<core::GameObject> characterAnim;
    core::Ref<core::GameObject> invincibleParticle;
    core::Ref<core::Animator> invincibleAnim;
    core::Ref<core::Animator> runAnim;
    core::Ref<core::SpriteRenderer> body, leg1, leg2;
    const common::CharacterInfo* info = nullptr;
    core::Ref<core::AudioSource> bounceSound, zapSound;
    std::vector<core::Ref<core::GameObject>> leafParticles;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(core::GameObject& other) override;

    void Perfect();
    void Invincible(bool revive);

    int currentGroundIndex() const { return currentGroundIndex_; }
    float playerY() const { return playerY_; }
    bool invincible() const { return invincible_; }
    bool zap() const { return zap_; }

  private:
    void Zap();
    int GetInactiveParticles() const;
    float GroundY(int index) const;
    // A frame at a high pace carries the creature further than a limit is wide; it stops on the
    // first limit of its step in the way, so that limit's trigger turns it (or ends the run at a
    // hill edge) as at any pace.
    float WithinLimits(float from, float to) const;
    core::Sequence DelayStart();
    core::Sequence SlowSpeed();
    core::Sequence NoSpeed();
    core::Sequence MiniHopAnim();
    core::Sequence DelayStopInvincible(bool revive);

    float slowSpeed_ = 0;
    float oriSpeed_ = 0;
    int currentGroundIndex_ = 0;
    float playerY_ = 0;
    float characterAnimOriPos_ = 0;
    float characterAnimPos_ = 0;
    bool invincible_ = false;
    bool zap_ = false;
};

}  // namespace run
