#include "course/play_animation_on_trigger.hpp"

namespace course {

void PlayAnimationOnTrigger::OnTriggerEnter(core::GameObject& other) {
    if (other.tag == "Player" && anim) anim->Play(animName);
}

}  // namespace course
