#pragma once

// One entry of the character menu: a creature of the catalogue, in its colours when owned and in
// the locked look otherwise. Tapping it asks the menu to select its creature.

#include "core/animator.hpp"
#include "core/object.hpp"
#include "core/render.hpp"

namespace home {

class CharacterMenu;

class CharacterSelect : public core::Behaviour {
  public:
    int index = 0;  // the creature index; set by the menu on each clone
    core::Ref<CharacterMenu> menu;
    // "Movement" 0 stands, 1 moves; switched on for owned creatures only.
    core::Ref<core::Animator> anim;
    core::Ref<core::SpriteRenderer> image, leg1, leg2;
    // The tile behind the creature: white when owned.
    core::Ref<core::SpriteRenderer> detail;
    // The lock drawn over a creature not yet caught.
    core::Ref<core::GameObject> lock;
    // Shown on the selected entry only.
    core::Ref<core::GameObject> checkMark;

    // Bound to the entry's button.
    void Tapped();
};

}  // namespace home
