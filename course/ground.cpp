/*
 * Switches a ground's coins back on, skipping any left unset.
 */
#include "course/ground.hpp"

namespace course {

void Ground::CoinsSetActive() {
    for (const auto& coin : {coin1, coin2, coin3})
        if (coin) coin->SetActive(true);
}

}  // namespace course
