// The character menu: its grid, selecting, the locked look, its pages and the one-window rule.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/home/menus_fixture.hpp"

namespace home {
namespace {

using fixture::Frames;
using fixture::MenusHome;

// Drives the character menu as a player would and reads the outcome back from the windows, the
// entries' animators and the store. Most cases write ownership and saved keys first, then start
// the home, press buttons by name and compare state. Sound checks note how many sounds had been
// played and count tap sounds from that point on. The parameterised cases open each home window in
// turn and try the others on top of it. Only the grid case needs no scene, as the cell is worked
// out from the creature's number alone.
TEST(CharacterMenuCell, TwentyCreaturesFillRowsZeroToFourThenSevenAndEight) {
    // Three creatures share a row, and rows 5 and 6 stay empty between the pages. Creature 14 sits
    // in column 2 of row 4, and creature 15 opens row 7 in column 0, where page 2 begins.
    const int rows[20] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 7, 7, 7, 8, 8};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CharacterMenu::Cell(i), (MenuCell{i % 3, rows[i]})) << "creature " << i;
}

class CharacterMenuTest : public MenusHome {};

// Creature 4 stands for the owned ones and its neighbour 5 for the locked ones. Positions are the
// first entry plus whole steps: creature 4 is in column 1, row 1, so it lies one step along each
// axis.
TEST_F(CharacterMenuTest, EntriesSitOnTheirCellsOwnedOnesInColourAndCreatureZeroIsSelected) {
    Own({0, 4});
    StartMenus();
    CharacterMenu& m = menu();
    const int creatures = run::fixture::SharedGameData().characters.Count();
    // Locked creatures get an entry too, so the list is as long as the catalogue. A shorter list
    // has to stop the test here, before the loop indexes it.
    ASSERT_EQ(m.characterSelections.size(), static_cast<size_t>(creatures));
    for (int i = 0; i < creatures; ++i) {
        MenuCell cell = CharacterMenu::Cell(i);
        core::Vec3 at = entry(i).gameObject().localPosition();
        EXPECT_FLOAT_EQ(at.x, m.firstEntry.x + static_cast<float>(cell.column) * m.entryStep.x);
        EXPECT_FLOAT_EQ(at.y, m.firstEntry.y + static_cast<float>(cell.row) * m.entryStep.y);
        EXPECT_EQ(entry(i).index, i);
    }
    const auto& info = run::fixture::SharedGameData().characters;
    EXPECT_EQ(entry(4).leg1->color, info.characterColors[4]);
    EXPECT_TRUE(entry(4).anim->enabled());
    EXPECT_FALSE(entry(4).lock->activeSelf());
    // Not caught yet: the template's look, standing still.
    EXPECT_NE(entry(5).leg1->color, info.characterColors[5]);
    EXPECT_FALSE(entry(5).anim->enabled());
    EXPECT_TRUE(entry(5).lock->activeSelf());
    // No "SelectedCharacter" yet: creature 0 is the one.
    EXPECT_EQ(m.checkedEntry(), 0);
    // The default of -1 makes a missing key fail: the fallback to creature 0 has to be saved, not
    // just shown.
    EXPECT_EQ(store.GetInt(keys::kSelectedCharacter, -1), 0);
    // Movement 1 marks the selected entry; an owned entry that is not selected stays at 0.
    EXPECT_EQ(entry(0).anim->GetInteger("Movement"), 1);
    EXPECT_EQ(entry(4).anim->GetInteger("Movement"), 0);
}

TEST_F(CharacterMenuTest, TappingAnOwnedCreatureSelectsItAndALockedOneChangesNothing) {
    Own({0, 4});
    StartMenus();
    ASSERT_TRUE(Pressed("OpenCharacterSelectionWindow"));
    size_t sounds = audio.played.size();
    // The press itself must succeed even on a locked entry, so the refusal shows only in the
    // unchanged selection, save and check mark.
    ASSERT_TRUE(Pressed("SelectCharacter5"));  // locked
    EXPECT_EQ(menu().checkedEntry(), 0);
    EXPECT_EQ(store.GetInt(keys::kSelectedCharacter), 0);
    EXPECT_EQ(entry(0).anim->GetInteger("Movement"), 1);
    EXPECT_FALSE(entry(5).checkMark->activeSelf());

    ASSERT_TRUE(Pressed("SelectCharacter4"));
    EXPECT_EQ(menu().checkedEntry(), 4);
    EXPECT_EQ(store.GetInt(keys::kSelectedCharacter), 4);
    EXPECT_TRUE(entry(4).checkMark->activeSelf());
    // Selecting moves the mark: the previous entry must lose both its check mark and its
    // animation, or two creatures would look chosen.
    EXPECT_FALSE(entry(0).checkMark->activeSelf());
    EXPECT_EQ(entry(4).anim->GetInteger("Movement"), 1);
    EXPECT_EQ(entry(0).anim->GetInteger("Movement"), 0);
    // The count was taken before both presses, so this covers the refused tap as well as the
    // accepted one.
    EXPECT_EQ(TapSounds(sounds), 0) << "selecting is silent";
}

// A saved choice that is not owned differs from a missing one: there is no fallback to creature 0,
// the checked entry is -1 and the saved 9 is left as it was.
TEST_F(CharacterMenuTest, ASelectedCreatureThatIsNotOwnedHighlightsNothing) {
    Own({0});
    store.SetInt(keys::kSelectedCharacter, 9);
    StartMenus();
    EXPECT_EQ(menu().checkedEntry(), -1);
    for (const auto& e : menu().characterSelections) EXPECT_FALSE(e->checkMark->activeSelf());
    EXPECT_EQ(store.GetInt(keys::kSelectedCharacter), 9);
    EXPECT_EQ(entry(0).anim->GetInteger("Movement"), 0);
}

TEST_F(CharacterMenuTest, PagesStopAtBothEndsWithoutASoundAndTheListEasesToItsPage) {
    Own({0});
    StartMenus();
    ASSERT_TRUE(Pressed("OpenCharacterSelectionWindow"));
    CharacterMenu& m = menu();
    size_t sounds = audio.played.size();
    // Pages count from 1, so this call at the first page must leave the count alone and make no
    // sound.
    m.CharacterSelectionPreviousPage();
    EXPECT_EQ(m.charSelectionPgCount, 1);
    EXPECT_EQ(TapSounds(sounds), 0);

    m.CharacterSelectionNextPage();
    EXPECT_EQ(m.charSelectionPgCount, 2);
    EXPECT_EQ(TapSounds(sounds), 1);
    // One frame of page easing covers min(1, dt x 3) of the way.
    float y0 = m.charSelectionParent->localPosition().y;
    Frames(engine(), 1);
    float y1 = m.charSelectionParent->localPosition().y;
    // At 60 frames a second the share is 3/60, so one frame covers 5% of the distance left.
    EXPECT_NEAR(y1, y0 + (m.charSelectionPg2Pos - y0) * (3.0f / 60), 1e-3f);
    Advance(4);
    // Easing only ever covers a share of what remains. After 240 frames 0.95^240 of the way is
    // left, next to nothing, hence a tolerance instead of an exact match.
    EXPECT_NEAR(m.charSelectionParent->localPosition().y, m.charSelectionPg2Pos, 0.5f);
    // Page 2 shows creatures 15 and up; page 1's are hidden rather than spilling over the panel.
    EXPECT_TRUE(entry(15).gameObject().activeSelf());
    EXPECT_FALSE(entry(0).gameObject().activeSelf());

    // The baseline is taken again, since the page turn above has already added one sound.
    sounds = audio.played.size();
    m.CharacterSelectionNextPage();
    EXPECT_EQ(m.charSelectionPgCount, 2);
    EXPECT_EQ(TapSounds(sounds), 0);
    // Closing keeps the page.
    ASSERT_TRUE(Pressed("CloseCharacterSelectionWindow"));
    ASSERT_TRUE(Pressed("OpenCharacterSelectionWindow"));
    EXPECT_EQ(m.charSelectionPgCount, 2);
}

// The run leaves its request in the store. Starting the home must open the menu without a press
// and write the key back to 0, so that the next start does not open it again.
TEST_F(CharacterMenuTest, AskedForByTheRunTheMenuIsOpenFromTheFirstFrame) {
    Own({0});
    store.SetInt(keys::kOpenCharacterMenu, 1);
    StartHome();
    EXPECT_TRUE(menu().charSelectionWindow->isOpen());
    EXPECT_FALSE(manager().playButton->activeSelf());
    EXPECT_TRUE(manager().windowOpened());
    EXPECT_EQ(store.GetInt(keys::kOpenCharacterMenu, -1), 0);
}

// Each home window, opened and closed through its buttons.
struct WindowCase {
    // The button's name also becomes the name of the test case, so it must be unique and hold only
    // letters, digits or underscores.
    const char* open;
    const char* close;
    // The menu, store and credits windows take the play button away; the two free windows leave it
    // in view.
    bool hidesPlay;
    friend std::ostream& operator<<(std::ostream& o, const WindowCase& c) { return o << c.open; }
};

class OneWindowAtATime : public MenusHome, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(OneWindowAtATime, OthersStayShutWhileItIsOpenAndOpenAgainOnceItCloses) {
    Own({0});
    StartMenus();
    const WindowCase& w = GetParam();
    ASSERT_TRUE(Pressed(w.open));
    EXPECT_TRUE(manager().windowOpened());
    EXPECT_EQ(manager().playButton->activeSelf(), !w.hidesPlay);
    // The other windows' buttons lie under this one's shade, and called directly they are
    // ignored too.
    size_t sounds = audio.played.size();
    for (const char* other : {"OpenCharacterSelectionWindow", "OpenStoreWindow", "OpenFreeWindow"})
        if (std::string(other) != w.open) {
            ASSERT_TRUE(Pressed(other));
        }
    // Direct calls bypass the buttons, so the methods themselves have to refuse while a window is
    // open. The open window's own method is among them and must not open a second one.
    menu().OpenCharacterSelectionWindow();
    shop().OpenStoreWindow();
    pads().OpenFreeWindow();
    pads().OpenFreeWindow2();
    int open = (menu().charSelectionWindow->isOpen() ? 1 : 0) +
               (shop().storeWindow->isOpen() ? 1 : 0) + (pads().clonedFreeWindow() ? 1 : 0) +
               (pads().clonedFreeWindow2() ? 1 : 0);
    // At most one, not exactly one: the credits window is not part of the sum, so its case adds up
    // to 0.
    EXPECT_LE(open, 1);
    EXPECT_EQ(TapSounds(sounds), 0);

    ASSERT_TRUE(Pressed(w.close));
    Frames(engine(), 1);
    EXPECT_FALSE(manager().windowOpened());
    EXPECT_TRUE(manager().playButton->activeSelf());
    // Opening the menu afterwards proves that the one-window rule lets go again, whichever window
    // was closed.
    ASSERT_TRUE(Pressed("OpenCharacterSelectionWindow"));
    EXPECT_TRUE(menu().charSelectionWindow->isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, OneWindowAtATime,
    ::testing::Values(WindowCase{"OpenCharacterSelectionWindow", "CloseCharacterSelectionWindow",
                                 true},
                      WindowCase{"OpenStoreWindow", "CloseStoreWindow", true},
                      WindowCase{"OpenCreditsWindow", "CloseCreditsWindow", true},
                      WindowCase{"OpenFreeWindow", "CloseNumPad", false},
                      WindowCase{"OpenFreeWindow2", "CloseNumPad", false}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.open); });

TEST_F(CharacterMenuTest, ATapOnAWindowDoesNotReachTheGardenBehindIt) {
    Own({0});
    StartMenus();
    ASSERT_FALSE(manager().characters.empty());
    // Works out the tap point afresh at each call, because the creature may have walked on between
    // taps. The collider's vertical offset is turned from the body's space into the world's and
    // then into screen coordinates.
    auto bodyOnScreen = [this] {
        core::GameObject& self = manager().characters[0]->gameObject();
        core::GameObject* body = self.child(GardenCreatureLayout::kBody);
        return engine().WorldToScreen(
            body->TransformPoint({0, body->Get<core::Collider>()->offset().y, 0}));
    };
    // Without a window the tap shows the creature's info box...
    Tap(bodyOnScreen());
    Advance(0.2);
    ASSERT_TRUE(manager().infoBox->activeSelf());
    // ...with the store over it, the tap is the store's.
    ASSERT_TRUE(Pressed("OpenStoreWindow"));
    // Opening the store hides the box already, so if it shows again below, the second tap went
    // through to the garden.
    EXPECT_FALSE(manager().infoBox->activeSelf());
    Tap(bodyOnScreen());
    Advance(0.2);
    EXPECT_FALSE(manager().infoBox->activeSelf());
}

}  // namespace
}  // namespace home
