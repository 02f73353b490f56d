// The turtle store: its price, its items, buying and cancelling.

#include <gtest/gtest.h>

#include <string>

#include "tests/home/menus_fixture.hpp"

namespace home {
namespace {

using fixture::Frames;
using fixture::MenusHome;

// The price is 3000 plus 1000 for each turtle owned, capped at 8000: two owned give 5000, five
// owned give 8000. The entries for six to nine owned check that the cap holds.
TEST(TurtleStorePrice, RisesAThousandPerOwnedTurtleUpToEightThousand) {
    const int prices[] = {3000, 4000, 5000, 6000, 7000, 8000, 8000, 8000, 8000, 8000};
    for (int owned = 0; owned < 10; ++owned)
        EXPECT_EQ(TurtleStore::PriceFor(owned), prices[owned]) << owned << " owned";
}

// Turtles 0 to 8 follow i + i / 3, so turtle 4 lands on row 5. Turtle 9 breaks that pattern: it
// takes row 11, directly after turtle 8, where the formula would give 12.
TEST(TurtleStoreRows, ThreeToAPageWithAnEmptyRowBetweenPages) {
    const int rows[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(TurtleStore::Row(i), rows[i]) << "turtle " << i;
}

class TurtleStoreTest : public MenusHome {
  protected:
    // Valid only while the store window has its items: buying empties storeItems, and at() then
    // throws std::out_of_range.
    StoreSelect& item(int i) { return *shop().storeItems.at(static_cast<size_t>(i)); }
    const std::string& turtleName(int i) {
        return run::fixture::SharedGameData().turtles.characterNames[static_cast<size_t>(i)];
    }
};

// 2500 coins fall short of even the lowest price, 3000. Own({0}) gives a creature, not a turtle,
// so it does not raise the price.
TEST_F(TurtleStoreTest, WithTooFewCoinsEveryPriceIsRedAndNoTapOpensTheBuyWindow) {
    Own({0});
    store.SetInt(keys::kCoinCount, 2500);
    StartMenus();
    ASSERT_TRUE(Pressed("OpenStoreWindow"));
    ASSERT_EQ(shop().storeItems.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(item(i).price->text, "3000");
        EXPECT_EQ(item(i).price->style.color, shop().errorColor);
        EXPECT_FALSE(item(i).bought->activeSelf());
    }
    // Counting from the sounds played so far leaves out whatever opening the store played.
    size_t sounds = audio.played.size();
    ASSERT_TRUE(Pressed("StoreItem0"));
    EXPECT_EQ(shop().buyWindow(), nullptr);
    EXPECT_EQ(TapSounds(sounds), 0);
}

// Two owned turtles make the price 3000 + 2 * 1000 = 5000. The 9000 coins cover it, so a button
// that cannot be tapped is down to ownership, not to a lack of money.
TEST_F(TurtleStoreTest, OwnedTurtlesShowTheMarkCantBeTappedAndRaiseThePrice) {
    Own({0});
    store.SetInt(keys::Turtle(0), 1);
    store.SetInt(keys::Turtle(4), 1);
    store.SetInt(keys::kCoinCount, 9000);
    StartMenus();
    EXPECT_EQ(shop().turtlePrice(), 5000);
    ASSERT_TRUE(Pressed("OpenStoreWindow"));
    for (int i = 0; i < 9; ++i) {
        bool owned = i == 0 || i == 4;
        EXPECT_EQ(item(i).bought->activeSelf(), owned) << i;
        EXPECT_EQ(item(i).button->interactable, !owned) << i;
        EXPECT_EQ(item(i).price->style.color, shop().priceColor) << i;
        EXPECT_EQ(item(i).price->text, "5000");
        EXPECT_EQ(item(i).name->text, turtleName(i));
    }
    EXPECT_FALSE(IsShown("StoreItem0"));
    EXPECT_TRUE(IsShown("StoreItem1"));
}

// The purse goes 11000 to 6000 to 1000, as both purchases cost 5000. The price is fixed when the
// home scene loads, so buying a turtle does not change it during the visit.
TEST_F(TurtleStoreTest, BuyingTakesTheCoinsAndTheTurtleWalksAtOnceAtTheSamePriceUntilTheNextVisit) {
    Own({0});
    store.SetInt(keys::Turtle(0), 1);
    store.SetInt(keys::Turtle(4), 1);
    store.SetInt(keys::kCoinCount, 11000);
    StartMenus();
    ASSERT_FALSE(manager().turtles[1]->gameObject().activeSelf());
    ASSERT_TRUE(Pressed("OpenStoreWindow"));
    ASSERT_TRUE(Pressed("StoreItem1"));
    ASSERT_NE(shop().buyWindow(), nullptr);
    EXPECT_EQ(run::fixture::Shown(engine(), "Buy"), true);
    // Stays false when no shown label has that name, so a missing window text fails as surely as a
    // wrong one.
    bool asked = false;
    for (core::Label* l : engine().ShownLabels())
        if (l->gameObject().name == "buyWindowText")
            asked = l->text == "Buy " + turtleName(1) + "?";
    EXPECT_TRUE(asked);
    size_t sounds = audio.played.size();
    ASSERT_TRUE(Pressed("Buy"));
    Frames(engine(), 1);
    EXPECT_EQ(store.GetInt(keys::Turtle(1)), 1);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 6000);
    EXPECT_EQ(manager().coinCountText->text, "6000");
    EXPECT_FALSE(shop().storeWindow->isOpen());
    EXPECT_FALSE(manager().windowOpened());
    EXPECT_TRUE(shop().storeItems.empty());
    EXPECT_TRUE(manager().turtles[1]->gameObject().activeInHierarchy());
    // All three tap sounds come from the one press of Buy; opening the store and choosing the item
    // happened before the count began.
    EXPECT_EQ(TapSounds(sounds), 3);

    // Still 5000 for the others until the garden is loaded again.
    ASSERT_TRUE(Pressed("OpenStoreWindow"));
    EXPECT_TRUE(item(1).bought->activeSelf());
    // Three turtles are owned by now, for which PriceFor gives 6000; 5000 shows that the price was
    // not worked out again.
    EXPECT_EQ(item(2).price->text, "5000");
    ASSERT_TRUE(Pressed("StoreItem2"));
    ASSERT_TRUE(Pressed("Buy"));
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 1000);
    Restart();
    // Turtles 0, 1, 2 and 4 are owned, and the reload counts them afresh: 3000 + 4 * 1000.
    EXPECT_EQ(shop().turtlePrice(), 7000);
    EXPECT_TRUE(manager().turtles[1]->gameObject().activeInHierarchy());
}

// The boundary case: 3000 coins against a price of 3000, so the check for enough coins has to
// accept equality.
TEST_F(TurtleStoreTest, BuyingWithExactlyThePriceSucceedsAndLeavesNoCoins) {
    Own({0});
    store.SetInt(keys::kCoinCount, TurtleStore::PriceFor(0));
    StartMenus();
    ASSERT_TRUE(Pressed("OpenStoreWindow"));
    ASSERT_TRUE(Pressed("StoreItem0"));
    ASSERT_TRUE(Pressed("Buy"));
    Frames(engine(), 1);
    EXPECT_EQ(store.GetInt(keys::Turtle(0)), 1);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 0);
    EXPECT_EQ(manager().coinCountText->text, "0");
}

TEST_F(TurtleStoreTest, CancellingTheBuyWindowLetsTheItemsNotOwnedBeTappedAgain) {
    Own({0});
    store.SetInt(keys::Turtle(3), 1);
    store.SetInt(keys::kCoinCount, 5000);
    StartMenus();
    ASSERT_TRUE(Pressed("OpenStoreWindow"));
    ASSERT_TRUE(Pressed("StoreItem1"));
    // While the buy window is up no item can be tapped, the owned one included. Cancelling must
    // therefore skip turtle 3 when it turns the buttons back on.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(item(i).button->interactable) << i;
    ASSERT_TRUE(Pressed("CloseBuyWindow"));
    Frames(engine(), 1);
    EXPECT_EQ(shop().buyWindow(), nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(item(i).button->interactable, i != 3) << i;
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 5000);
    // HasKey rather than a value check: cancelling must not write even a zero.
    EXPECT_FALSE(store.HasKey(keys::Turtle(1)));
    EXPECT_TRUE(shop().storeWindow->isOpen());
}

TEST_F(TurtleStoreTest, PagesStopAtBothEndsWithoutASound) {
    Own({0});
    StartMenus();
    ASSERT_TRUE(Pressed("OpenStoreWindow"));
    TurtleStore& s = shop();
    size_t sounds = audio.played.size();
    // Pages count from 1 to 3. Of these four calls the first and the last are refused at the ends,
    // which leaves two page turns and two sounds.
    s.StorePreviousPage();
    EXPECT_EQ(s.storePgCount, 1);
    s.StoreNextPage();
    s.StoreNextPage();
    s.StoreNextPage();
    EXPECT_EQ(s.storePgCount, 3);
    EXPECT_EQ(TapSounds(sounds), 2);
    // The list eases toward its page over many frames, so it needs time before its position and
    // the clipped entries settle.
    Advance(4);
    EXPECT_NEAR(s.storeItemParent->localPosition().y, s.storePg3Pos, 0.5f);
    // Turtle 6 is the first of the third page; turtle 0 belongs to the first page and has been
    // clipped away.
    EXPECT_TRUE(item(6).gameObject().activeSelf());
    EXPECT_FALSE(item(0).gameObject().activeSelf());
}

}  // namespace
}  // namespace home
