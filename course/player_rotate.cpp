#include "course/player_rotate.hpp"

#include <cmath>

namespace course {

// std::remainder keeps the angle within -180 to 180: 178 plus 5 becomes -177.
void PlayerRotate::Update() {
    core::GameObject& self = gameObject();
    self.SetLocalRotation(std::remainder(self.localRotation() + 5, 360.0f));
}

}  // namespace course
