#include "course/enemy_move.hpp"

#include "core/engine.hpp"

namespace course {

void EnemyMove::Update() {
    core::GameObject& self = gameObject();
    // Along its own x axis; the flipped scale that makes it face the other way does not reverse
    // the walk, the direction does.
    float step = speed * engine().clock().deltaTime * (moveLeft ? -1.0f : 1.0f);
    self.MoveAlongRight(step);

    float x = self.position().x;
    bool turn = (x > rightBoun && !moveLeft) || (x < leftBoun && moveLeft);
    if (!turn) return;
    moveLeft = !moveLeft;
    core::Vec3 s = self.localScale();
    self.SetLocalScale({-s.x, s.y, s.z});
}

}  // namespace course
