#pragma once

// What touching an enemy does: landing on it in a jump defeats it, walking into it ends the run.

#include "core/animator.hpp"
#include "core/object.hpp"

namespace run {
class CamFollow;
class ManagerGame;
class PlayerController;
}  // namespace run

namespace course {

class EnemyMove;

class EnemyDie : public core::Behaviour {
  public:
    core::Ref<core::Animator> anim;  // has a state "EnemyDie"
    core::Ref<EnemyMove> move;
    bool died = false;
    core::Ref<run::PlayerController> player;
    core::Ref<run::CamFollow> cam;
    core::Ref<run::ManagerGame> gameMan;

    // Every contact counts, also after the enemy was defeated.
    void OnTriggerEnter(core::GameObject& other) override;
};

}  // namespace course
