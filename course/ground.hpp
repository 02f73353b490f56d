#pragma once

// A normal ground's plant and its three coins.

#include "core/object.hpp"

namespace course {

class Ground : public core::Behaviour {
  public:
    core::Ref<core::GameObject> plant;
    core::Ref<core::GameObject> coins;
    core::Ref<core::GameObject> coin1, coin2, coin3;

    void CoinsSetActive();
};

}  // namespace course
