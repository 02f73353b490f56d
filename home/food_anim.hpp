#pragma once

// One food drop: two pieces fall one after the other.

#include "core/object.hpp"

namespace home {

class FoodAnim : public core::Behaviour {
  public:
    core::Ref<core::GameObject> food1, food2;  // held inactive by the template

    void Start() override;

  private:
    core::Sequence FoodDrop();
};

}  // namespace home
