// The gift-code pads: six presses judged only after the sixth, a gift granted once, the home
// scene loaded again a second later.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "onboarding/num_pad.hpp"
#include "tests/home/menus_fixture.hpp"

namespace onboarding {
namespace {

using home::fixture::Frames;

class NumPadTest : public home::fixture::MenusHome {
  protected:
    // Finds the pad in whichever of the two windows is open, or gives null when neither is. A
    // press can close the pad, so the tests ask again each time instead of keeping the pointer.
    NumPad* openPad() {
        home::GiftPadWindows& p = pads();
        core::GameObject* w = p.clonedFreeWindow() ? p.clonedFreeWindow() : p.clonedFreeWindow2();
        return w ? w->Get<NumPad>() : nullptr;
    }
    // Presses the keys of `digits`, one frame each, as the player types them.
    void Type(const std::string& digits) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after the call still run.
        for (char c : digits) ASSERT_TRUE(Pressed(std::string(1, c))) << c;
    }
};

// A wrong sixth-press sequence on either pad: a wrong digit anywhere, or the right digits in
// the wrong order.
struct WrongCode {
    // 1 is the pad for the coin code, 2 the pad for the creature code.
    int pad;
    std::string typed;
    friend std::ostream& operator<<(std::ostream& o, const WrongCode& c) {
        return o << "pad " << c.pad << " " << c.typed;
    }
};

// Eight cases for each pad: six with one digit replaced, one reversed and one rotated. The codes
// repeat kCoinsCode and kCreatureCode and must change with them, as must the replacement digits 9
// and 3, which may not occur in their code.
std::vector<WrongCode> WrongCodes() {
    std::vector<WrongCode> cases;
    for (int pad : {1, 2}) {
        std::string code = pad == 1 ? "385172" : "746291";
        for (size_t at = 0; at < code.size(); ++at) {
            std::string typed = code;
            // A digit that is not in the code at all.
            typed[at] = pad == 1 ? '9' : '3';
            cases.push_back({pad, typed});
        }
        // For pad 1 the reversed code is 271583 and the rotated one 851723: the right digits, out
        // of order.
        cases.push_back({pad, std::string(code.rbegin(), code.rend())});
        cases.push_back({pad, code.substr(1) + code[0]});
    }
    return cases;
}

class WrongCodeTest : public NumPadTest, public ::testing::WithParamInterface<WrongCode> {};

// Typing stops after five keys to see that the pad is still open, even in the cases where a wrong
// digit is already in. Only the sixth key may close it.
TEST_P(WrongCodeTest, ClosesThePadAfterTheSixthPressAndGrantsNothing) {
    Own({0});
    store.SetInt(keys::kCoinCount, 40);
    StartMenus();
    const WrongCode& c = GetParam();
    ASSERT_TRUE(Pressed(c.pad == 1 ? "OpenFreeWindow" : "OpenFreeWindow2"));
    Type(c.typed.substr(0, 5));
    ASSERT_NE(openPad(), nullptr) << "nothing is judged before the sixth press";
    EXPECT_EQ(openPad()->inputCount(), 5);
    // The pad shows how many keys are in, never which were right.
    EXPECT_EQ(openPad()->progress->text, "\u25CF \u25CF \u25CF \u25CF \u25CF \u25CB");
    Type(c.typed.substr(5));
    Frames(engine(), 1);
    EXPECT_EQ(openPad(), nullptr);
    EXPECT_FALSE(manager().windowOpened());
    // The keys must be absent, not merely zero: a refused code writes nothing to the store.
    EXPECT_FALSE(store.HasKey(keys::kFreeCoins));
    EXPECT_FALSE(store.HasKey(keys::kFreePeach));
    EXPECT_FALSE(store.HasKey(keys::Character(15)));
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 40);
}

INSTANTIATE_TEST_SUITE_P(Codes, WrongCodeTest, ::testing::ValuesIn(WrongCodes()));

// The grant is saved on the sixth press, 40 + 3000 = 3040, while the reload follows a second
// later. The checks at 0.9 and 1.1 seconds stand on either side of it.
TEST_F(NumPadTest, TheCoinCodeGrantsThreeThousandOnceAndReloadsWithoutItsButton) {
    Own({0});
    store.SetInt(keys::kCoinCount, 40);
    StartMenus();
    ASSERT_TRUE(Pressed("OpenFreeWindow"));
    Type(kCoinsCode);
    EXPECT_EQ(store.GetInt(keys::kFreeCoins), 1);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 3040);
    ASSERT_NE(openPad(), nullptr) << "the pad stays up until the reload";
    // The presses are cleared once the code is accepted, so the pad that is still up does not
    // judge the same six again.
    EXPECT_EQ(openPad()->inputCount(), 0);
    Advance(0.9);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 3040) << "granted once";
    Advance(0.2);
    // The scene has been loaded again by now, so the label and the hidden button come from what
    // was saved.
    EXPECT_EQ(manager().coinCountText->text, "3040");
    EXPECT_FALSE(pads().freeCoinButton->activeSelf());
    EXPECT_FALSE(manager().windowOpened());
}

// 2,147,483,000 + 3000 would pass the largest 32-bit signed value, so only 647 coins are added.
// The gift still counts as used.
TEST_F(NumPadTest, TheCoinGiftStopsAtTheLargestTotal) {
    Own({0});
    store.SetInt(keys::kCoinCount, 2'147'483'000);
    StartMenus();
    ASSERT_TRUE(Pressed("OpenFreeWindow"));
    Type(kCoinsCode);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 2'147'483'647);
    EXPECT_EQ(store.GetInt(keys::kFreeCoins), 1);
}

TEST_F(NumPadTest, TheDigitKeysPressThePadsKeys) {
    Own({0});
    store.SetInt(keys::kCoinCount, 40);
    StartMenus();
    ASSERT_TRUE(Pressed("OpenFreeWindow"));
    for (char c : std::string(kCoinsCode)) {
        core::PlatformInput input;
        // Turns the character into its number, '3' into 3, and sends one digit a frame.
        input.digits = {c - '0'};
        engine().Frame(app::kFixedStep, input);
    }
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 3040);
    // With no pad up a digit presses nothing.
    Advance(1.2);
    core::PlatformInput input;
    input.digits = {5};
    engine().Frame(app::kFixedStep, input);
    // The digit must not turn into a tap when there is no pad key for it to press.
    EXPECT_FALSE(engine().input().tapBegan);
}

TEST_F(NumPadTest, TheCreatureCodeGivesCreatureFifteenWhoStaysAtHomeAfterTheReload) {
    Own({0});
    StartMenus();
    ASSERT_TRUE(Pressed("OpenFreeWindow2"));
    Type(kCreatureCode);
    EXPECT_EQ(store.GetInt(keys::kFreePeach), 1);
    // The default of -1 tells a missing key from a creature that is owned with no experience yet,
    // which is stored as 0.
    EXPECT_EQ(store.GetInt(keys::Character(15), -1), 0);
    Advance(1.1);
    EXPECT_EQ(manager().charactersUnlocked, (std::vector<int>{0, 15}));
    EXPECT_TRUE(entry(15).anim->enabled()) << "selectable in the menu";
    // The pad's button stays; the code now only closes the pad.
    ASSERT_TRUE(Pressed("OpenFreeWindow2"));
    Type(kCreatureCode);
    // One frame is enough here: a code already used closes the pad without the wait and the reload
    // that follow a grant.
    Frames(engine(), 1);
    EXPECT_EQ(openPad(), nullptr);
    EXPECT_EQ(engine().sceneIndex(), app::kHomeScene);
}

// A new creature is stored with 0, so granting one that is already owned would wipe its 7 if the
// code did not check first.
TEST_F(NumPadTest, AnOwnedCreatureFifteenKeepsItsExperience) {
    Own({0, 15}, 7);
    StartMenus();
    ASSERT_TRUE(Pressed("OpenFreeWindow2"));
    Type(kCreatureCode);
    EXPECT_EQ(store.GetInt(keys::kFreePeach), 1);
    EXPECT_EQ(store.GetInt(keys::Character(15)), 7);
}

// The saved flag stands for an earlier grant. The right code then ends like a wrong one: the pad
// closes and the 40 coins stay as they were.
TEST_F(NumPadTest, TheCoinCodeTypedAgainAfterItsGrantOnlyClosesThePad) {
    Own({0});
    store.SetInt(keys::kFreeCoins, 1);
    store.SetInt(keys::kCoinCount, 40);
    StartMenus();
    EXPECT_FALSE(pads().freeCoinButton->activeSelf());
    pads().OpenFreeWindow();  // its button is hidden; the window itself still judges
    Type(kCoinsCode);
    Frames(engine(), 1);
    EXPECT_EQ(openPad(), nullptr);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 40);
}

// The parameter is the number of the pad, so both are put through the same steps.
class CloseKeyTest : public NumPadTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloseKeyTest, ClosesThePadAtOnceAfterThreeDigitsAndFreesTheWindowFlag) {
    Own({0});
    StartMenus();
    ASSERT_TRUE(Pressed(GetParam() == 1 ? "OpenFreeWindow" : "OpenFreeWindow2"));
    Type("123");
    ASSERT_TRUE(Pressed("CloseNumPad"));
    Frames(engine(), 1);
    EXPECT_EQ(openPad(), nullptr);
    // Closing has to clear this flag as well as remove the pad.
    EXPECT_FALSE(manager().windowOpened());
    ASSERT_TRUE(Pressed(GetParam() == 1 ? "OpenFreeWindow" : "OpenFreeWindow2"));
    ASSERT_NE(openPad(), nullptr);
    // The three digits typed before closing must not carry over, or the next code would be judged
    // after three presses.
    EXPECT_EQ(openPad()->inputCount(), 0) << "a fresh pad each time";
}

INSTANTIATE_TEST_SUITE_P(Pads, CloseKeyTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace onboarding
