/*
 * Adds rollSpeed while the player moves left and subtracts it otherwise; with no player linked the
 * angle stays put.
 */
#include "course/roll.hpp"

#include <cmath>

#include "run/player_controller.hpp"

namespace course {

void Roll::Update() {
    if (!player) return;
    core::GameObject& self = gameObject();
    float angle = self.localRotation() + (player->moveLeft ? rollSpeed : -rollSpeed);
    self.SetLocalRotation(std::remainder(angle, 360.0f));
}

}  // namespace course
