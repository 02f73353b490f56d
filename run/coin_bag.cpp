/*
 * Passes a tap to the manager as a bonus request.
 */
#include "run/coin_bag.hpp"

#include "run/manager_game.hpp"

namespace run {

void CoinBag::OnTap() {
    if (gameMan) gameMan->WatchAdToGetBonus();
}

}  // namespace run
