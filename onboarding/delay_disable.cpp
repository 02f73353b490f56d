/*
 * Waits out the duration, then switches its own object off.
 */
#include "onboarding/delay_disable.hpp"

namespace onboarding {

core::Sequence DelayDisable::DelayDisablee() {
    co_await core::Wait(duration);
    gameObject().SetActive(false);
}

}  // namespace onboarding
