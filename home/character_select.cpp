/*
 * Passes an entry's tap to the menu with its index.
 */
#include "home/character_select.hpp"

#include "home/character_menu.hpp"

namespace home {

void CharacterSelect::Tapped() {
    if (menu) menu->onCharacterSelectionClick(gameObject(), index);
}

}  // namespace home
