#pragma once

// An enemy walking to and fro on its step, turning to face the way it walks at each bound.

#include "core/object.hpp"

namespace course {

class EnemyMove : public core::Behaviour {
  public:
    float leftBoun = 0;   // world x below which a left-walking enemy turns
    float rightBoun = 0;  // world x above which a right-walking enemy turns
    bool moveLeft = false;
    float speed = 0;  // world units per second

    void Update() override;
};

}  // namespace course
