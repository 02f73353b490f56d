#include "course/disabler.hpp"

#include "core/render.hpp"

namespace course {

void Disabler::Update() {
    if (player && player->position().y < gameObject().position().y) player->SetActive(false);
}

void Disabler::OnTriggerEnter(core::GameObject& other) {
    if (other.tag == "NormalGround")
        ResetLine(other, 0);
    else if (other.tag == "ClosedGround")
        ResetLine(other, 2);
    else if (other.tag == "Player" || other.tag == "HillGround")
        other.SetActive(false);
}

void Disabler::ResetLine(core::GameObject& ground, int index) {
    // A ground built without the expected layout is left alone rather than read past its ends.
    if (ground.childCount() < 1) return;
    core::GameObject& lines = *ground.child(0);
    if (lines.childCount() <= index) return;
    core::GameObject& line = *lines.child(index);
    line.SetActive(false);
    if (line.childCount() < 1 || line.child(0)->childCount() < 1) return;
    if (auto* sprite = line.child(0)->child(0)->Get<core::SpriteRenderer>())
        sprite->color = perfectLineColor;
}

}  // namespace course
