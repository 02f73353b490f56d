/*
 * Destroys the linked object on a tap, if one is set.
 */
#include "onboarding/destroy_on_click.hpp"

#include "core/engine.hpp"

namespace onboarding {

void DestroyOnClick::OnTap() {
    if (toDestroy) engine().Destroy(*toDestroy);
}

}  // namespace onboarding
