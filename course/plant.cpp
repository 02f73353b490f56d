/*
 * The petals' active flag doubles as the cooldown, so with no petals linked every touch by the
 * player shakes the plant.
 */
#include "course/plant.hpp"

#include "course/tags.hpp"
#include "onboarding/delay_disable.hpp"

namespace course {

void Plant::OnTriggerEnter(core::GameObject& other) {
    if (other.tag != tags::kPlayer) return;
    if (plantParticle && plantParticle->gameObject().activeSelf()) return;
    if (anim) anim->Play("PlantShake");
    if (!plantParticle) return;
    plantParticle->gameObject().SetActive(true);
    // The sequence runs on the petals' own component, not on the plant.
    plantParticle->StartSequence(plantParticle->DelayDisablee());
}

}  // namespace course
