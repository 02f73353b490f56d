/*
 * Touches by objects without the player tag are ignored, as is every touch while no animator is
 * linked.
 */
#include "course/play_animation_on_trigger.hpp"
#include "course/tags.hpp"

namespace course {

void PlayAnimationOnTrigger::OnTriggerEnter(core::GameObject& other) {
    if (other.tag == tags::kPlayer && anim) anim->Play(animName);
}

}  // namespace course
