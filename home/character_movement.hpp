#pragma once

// A garden creature: wanders on its level, rests, lies down, climbs the ladders, walks to the
// food, and takes its level and size from its saved experience.

#include "core/animator.hpp"
#include "core/object.hpp"
#include "core/render.hpp"

namespace home {

class CharacterMovement : public core::Behaviour {
  public:
    int index = 0;  // in the creature catalogue; set before the clone starts
    int totalExp = 0;
    int level = 0;
    int subExp = 0;                      // experience gained within the current level
    int expMax = 0;                      // experience the current level needs
    core::Ref<core::Animator> animator;  // "Movement": -1 lying, 0 standing, 1 walking, 2 climbing
    float groundLevel = 0;               // 0 (lowest) to 3; fractional while climbing
    // Only their x is used: ladder1 joins levels 0 and 1, ladder2 1 and 2, ladder3 2 and 3.
    core::Ref<core::GameObject> ladder1, ladder2, ladder3;
    float speed = 0.7f;                     // configured at start-up; afterwards the current speed
    core::Ref<core::GameObject> toCollect;  // the coin indicator hung on it, if any
    core::Ref<core::GameObject> glowObj;
    // The pictures the home manager dresses with the catalogue's image and leg colour.
    core::Ref<core::SpriteRenderer> body, leg1, leg2;

    // Draws its level and starts wandering; the saved experience is read here too.
    void Start() override;
    // Walks toward the target; on arrival climbs a ladder that joins its level or rests.
    void Update() override;

    // Reads the experience from the saved progress; with `glow`, glows when the level went up.
    void SetLevelAndSize(bool glow);
    // Walks to the food on its level once the food has had time to land.
    void GoToFeedPosition();

    // Read by the tests and the dump.
    float xPos() const { return xPos_; }
    bool idle() const { return idle_; }
    float speedMin() const { return speedMin_; }
    float speedMax() const { return speedMax_; }

  private:
    void SetXPos();
    void Move();
    void SetAnimationSpeed(float value);
    void SetMovement(int value);
    void FaceTarget();
    core::Sequence Idling();
    core::Sequence UpLadderTo(int target);
    core::Sequence DownLadderTo(int target);
    core::Sequence ClimbLadder(float midway, int target, float extraSpeed);
    core::Sequence DelayMove(float duration, float x);
    core::Sequence Glow();

    core::Ref<core::GameObject> child_;
    float xPos_ = 0;
    float speedMin_ = 0, speedMax_ = 0;
    bool idle_ = false;
};

}  // namespace home
