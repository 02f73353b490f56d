#pragma once

// The bonus coin bag of the results screen: a tap asks for the advertisement that pays 500 coins.

#include "core/object.hpp"

namespace run {

class ManagerGame;

class CoinBag : public core::Behaviour {
  public:
    core::Ref<ManagerGame> gameMan;
    void OnTap() override;
};

}  // namespace run
