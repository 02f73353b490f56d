/*
 * Shows the first piece at once and the second 0.6 seconds later.
 */
#include "home/food_anim.hpp"

#include "core/engine.hpp"

namespace home {

void FoodAnim::Start() {
    StartSequence(FoodDrop());
}

core::Sequence FoodAnim::FoodDrop() {
    if (food1) food1->SetActive(true);
    co_await core::Wait(0.6);
    if (food2) food2->SetActive(true);
}

}  // namespace home
