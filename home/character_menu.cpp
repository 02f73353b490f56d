/*
 * Builds a grid of creature entries once at start-up, then scrolls and clips that same grid for as
 * long as the menu lives. Ownership comes from the home manager's unlocked list, while the
 * selected creature is read from and written to the progress store. The page buttons only change a
 * page number; the per-frame update reads it and eases the entries' shared parent toward that
 * page. Start-up and taps go through one selection method, so both obey the same ownership check.
 */
#include "home/character_menu.hpp"

#include <algorithm>
#include <string>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "home/character_select.hpp"
#include "home/home_manager.hpp"
#include "home/home_window.hpp"
#include "home/paged_list.hpp"

namespace home {

namespace {

// The first page holds five rows of three; the second starts after two empty rows.
constexpr int kColumns = 3;
constexpr int kFirstPageCount = 15;
constexpr int kRowsSkipped = 2;

}  // namespace

MenuCell CharacterMenu::Cell(int index) {
    int row = index / kColumns;
    // Index 17 gives 17 / 3 = 5, then 5 + 2 = row 7, with column 17 % 3 = 2.
    if (index >= kFirstPageCount) row += kRowsSkipped;
    return {index % kColumns, row};
}

bool CharacterMenu::Owned(int index) const {
    // With no home manager nothing counts as owned, so every entry stays locked and no selection
    // is accepted.
    if (!homeManager) return false;
    const std::vector<int>& owned = homeManager->charactersUnlocked;
    return std::find(owned.begin(), owned.end(), index) != owned.end();
}

// ---- start-up ----

void CharacterMenu::Start() {
    generateCharacterSelectionMenu();
    // Clips once here because Update clips only when the easing call returns true.
    ClipToView();
    core::ProgressStore& store = engine().store();
    // The run's results asked for the menu on the way home.
    if (store.GetInt(keys::kOpenCharacterMenu) == 1) {
        OpenCharacterSelectionWindow();
        // Cleared once used, or the menu would open again on every later start.
        store.SetInt(keys::kOpenCharacterMenu, 0);
    }
}

void CharacterMenu::generateCharacterSelectionMenu() {
    characterSelections.clear();
    if (!info || !charSelectionToSpawn || !charSelectionParent) {
        engine().log().Warning("The character menu has no entries to build.");
        return;
    }
    int selected = engine().store().GetInt(keys::kSelectedCharacter);
    for (int i = 0; i < info->Count(); ++i) {
        MenuCell cell = Cell(i);
        // With the default step, row 7 sits 9.8 below the first entry, at z -0.7.
        core::Vec3 at{firstEntry.x + static_cast<float>(cell.column) * entryStep.x,
                      firstEntry.y + static_cast<float>(cell.row) * entryStep.y,
                      static_cast<float>(cell.row) * -0.1f};
        // Each entry's control is named after its creature ("SelectCharacter3").
        core::GameObject& clone = engine().Instantiate(
            charSelectionToSpawn, {}, charSelectionParent.get(), [i](core::GameObject& built) {
                if (auto* button = built.Get<core::Button>())
                    button->Rename(button->name() + std::to_string(i));
            });
        clone.SetLocalPosition(at);
        auto* entry = clone.Get<CharacterSelect>();
        if (!entry) continue;
        entry->index = i;
        entry->menu = this;
        // The click handler looks entries up by creature index, so list position and index must
        // stay equal.
        characterSelections.emplace_back(entry);
        if (entry->image) entry->image->image = info->characterSprites[i];
        // Creatures not owned skip this block and keep the look the template gave them.
        if (Owned(i)) {
            if (entry->image) entry->image->color = core::colors::White;
            if (entry->leg1) entry->leg1->color = info->characterColors[i];
            if (entry->leg2) entry->leg2->color = info->characterColors[i];
            if (entry->detail) entry->detail->color = core::colors::White;
            if (entry->lock) entry->lock->SetActive(false);
            if (entry->anim) {
                entry->anim->SetEnabled(true);
                entry->anim->SetInteger("Movement", 0);
            }
        }
        // Must follow the append above, since the handler searches the list for this entry. A
        // saved creature that is not owned is refused there, leaving no check mark.
        if (i == selected) onCharacterSelectionClick(clone, i);
    }
}

// ---- each frame ----

void CharacterMenu::Update() {
    if (!charSelectionParent) return;
    if (PagedList::EaseToPage(*charSelectionParent, {charSelectionPg1Pos, charSelectionPg2Pos},
                              charSelectionPgCount, engine().clock().deltaTime))
        ClipToView();
}

void CharacterMenu::ClipToView() {
    if (!charSelectionParent) return;
    PagedList::ClipToBand(*charSelectionParent, characterSelections,
                          {viewMinY, viewMaxY, entryHalfHeight});
}

// ---- selection ----

void CharacterMenu::onCharacterSelectionClick(core::GameObject& selectionBox, int index) {
    if (!Owned(index)) return;
    for (const auto& entry : characterSelections)
        if (entry && entry->checkMark)
            entry->checkMark->SetActive(&entry->gameObject() == &selectionBox);
    checked_ = index;
    engine().store().SetInt(keys::kSelectedCharacter, index);
    // Stills all owned creatures before starting the chosen one; in the reverse order this loop
    // would stop it too, as it is also owned.
    for (const auto& entry : characterSelections)
        if (entry && entry->anim && Owned(entry->index)) entry->anim->SetInteger("Movement", 0);
    if (index < static_cast<int>(characterSelections.size())) {
        const auto& chosen = characterSelections[static_cast<size_t>(index)];
        if (chosen && chosen->anim) chosen->anim->SetInteger("Movement", 1);
    }
}

// ---- buttons ----

void CharacterMenu::OpenCharacterSelectionWindow() {
    if (charSelectionWindow) charSelectionWindow->Open();
}

void CharacterMenu::CloseCharacterSelectionWindow() {
    if (charSelectionWindow) charSelectionWindow->Close();
}

void CharacterMenu::CharacterSelectionNextPage() {
    // On the last page a press neither changes the page nor plays the tap.
    if (charSelectionPgCount >= charSelectionMaxPage) return;
    ++charSelectionPgCount;
    if (homeManager) homeManager->PlayTap();
}

void CharacterMenu::CharacterSelectionPreviousPage() {
    if (charSelectionPgCount <= 1) return;
    --charSelectionPgCount;
    if (homeManager) homeManager->PlayTap();
}

}  // namespace home
