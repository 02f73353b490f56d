/*
 * Cleans up in two ways: Update checks the player's height and has the spawner release old pieces,
 * while contacts are sorted by tag.
 */
#include "course/disabler.hpp"

#include "core/render.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/tags.hpp"

namespace course {

void Disabler::Update() {
    float y = gameObject().position().y;
    if (player && player->position().y < y) player->SetActive(false);
    // With the default depth and the area at y 10, pieces below 7 go.
    if (spawner) spawner->ReleaseBelow(y - releaseDepth);
}

void Disabler::OnTriggerEnter(core::GameObject& other) {
    // These grounds stay active; only their line is hidden.
    if (other.tag == tags::kNormalGround || other.tag == tags::kClosedGround)
        ResetLine(other);
    else if (other.tag == tags::kPlayer || other.tag == tags::kHillGround)
        other.SetActive(false);
}

void Disabler::ResetLine(core::GameObject& ground) {
    core::GameObject* line = PerfectLineOf(ground);
    if (!line) return;
    line->SetActive(false);
    if (core::SpriteRenderer* sprite = LineSpriteOf(*line)) sprite->color = perfectLineColor;
}

}  // namespace course
