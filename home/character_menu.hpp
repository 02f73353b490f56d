#pragma once

// The character menu: every creature of the catalogue, three to a row on two pages (creatures 0
// to 14 on rows 0 to 4, then 15 and up from row 7). Owned creatures show in their colours and the
// selected one moves under a check mark; tapping an owned one selects it for the next run
// ("SelectedCharacter"). The run's results can ask for the menu ("OpenCharacterMenu").

#include <vector>

#include "common/character_info.hpp"
#include "core/engine.hpp"
#include "core/math.hpp"
#include "core/object.hpp"

namespace home {

class CharacterSelect;
class HomeManager;
class HomeWindow;

// Where an entry sits in the menu's grid.
struct MenuCell {
    int column;
    int row;
    friend bool operator==(const MenuCell&, const MenuCell&) = default;
};

class CharacterMenu : public core::Behaviour {
  public:
    // ---- scene data ----
    // Made before the menu, so its start-up (which lists the owned creatures) runs first.
    core::Ref<HomeManager> homeManager;
    const common::CharacterInfo* info = nullptr;
    core::Ref<HomeWindow> charSelectionWindow;
    // The scrolled parent of the entries; each page has a y for it.
    core::Ref<core::GameObject> charSelectionParent;
    // One entry, with a CharacterSelect and a button; cloned per creature.
    core::Template charSelectionToSpawn;
    core::Vec3 firstEntry;              // where entry 0 sits in the parent
    core::Vec2 entryStep{1.4f, -1.4f};  // to the next column, to the next row
    int charSelectionPgCount = 1;       // counted from 1
    int charSelectionMaxPage = 2;
    float charSelectionPg1Pos = 0;
    float charSelectionPg2Pos = 0;
    // The list's visible band, in the parent's own parent (smaller y first) and the entry's half
    // height: entries not wholly inside it are hidden, so scrolling never spills over the panel.
    float viewMinY = -1e9f, viewMaxY = 1e9f, entryHalfHeight = 0;

    // The entries in creature-index order; filled at start-up.
    std::vector<core::Ref<CharacterSelect>> characterSelections;
    // The entry the check mark is on, or -1.
    int checkedEntry() const { return checked_; }

    // Creatures 0 to 14 fill rows 0 to 4; from 15 on the rows start again at 7.
    static MenuCell Cell(int index);

    // Builds the menu; opens it when the run asked for it.
    void Start() override;
    // Eases the list toward its page and hides what is outside the band.
    void Update() override;

    // An owned creature's entry: the check mark moves onto it (each entry carries one, shown on
    // the selected entry only, so it is drawn over the creature and scrolls with it), it moves
    // and is saved as selected. Anything else changes nothing. No sound.
    void onCharacterSelectionClick(core::GameObject& selectionBox, int index);

    // ---- buttons ----
    void OpenCharacterSelectionWindow();
    void CloseCharacterSelectionWindow();
    void CharacterSelectionNextPage();
    void CharacterSelectionPreviousPage();

  private:
    void generateCharacterSelectionMenu();
    bool Owned(int index) const;
    void ClipToView();

    int checked_ = -1;
};

}  // namespace home
