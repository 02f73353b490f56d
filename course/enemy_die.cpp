#include "course/enemy_die.hpp"

#include "course/enemy_move.hpp"
#include "course/tags.hpp"
#include "run/cam_follow.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"

namespace course {

void EnemyDie::OnTriggerEnter(core::GameObject& other) {
    if (other.tag != tags::kPlayer) return;
    // Without a controller to ask, the player cannot be in a jump.
    if (!player || !player->isJumping) {
        if (gameMan) gameMan->GameOver();
        return;
    }
    died = true;
    if (move) move->SetEnabled(false);
    if (anim) anim->Play("EnemyDie");
    if (cam) cam->StartSequence(cam->CamShake());
}

}  // namespace course
