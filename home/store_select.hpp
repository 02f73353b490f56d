#pragma once

// One item of the turtle store: a turtle of the catalogue with its name, the price and, once
// bought, the owned mark. Tapping it asks the store to offer it.

#include "core/object.hpp"
#include "core/render.hpp"

namespace home {

class TurtleStore;

class StoreSelect : public core::Behaviour {
  public:
    int index = 0;  // the turtle index; set by the store on each clone
    core::Ref<TurtleStore> store;
    core::Ref<core::SpriteRenderer> turtle;
    core::Ref<core::Label> name, price;
    core::Ref<core::GameObject> bought;
    // The item's tap area; switched off for an owned turtle and while the buy window is up.
    core::Ref<core::Button> button;

    // Bound to the item's button.
    void Tapped();
};

}  // namespace home
