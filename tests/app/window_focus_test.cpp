// Keyboard and gamepad play of every window: the focus order, the main control, moving and
// pressing, and the pause panel.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ui_focus.hpp"
#include "tests/run/run_fixture.hpp"

namespace run {
namespace {

using core::UiKey;
using fixture::Frames;

class WindowFocus : public fixture::RealRun {
  public:
    using RealRun::engine;
    using RealRun::game;
    using RealRun::manager;

    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (core::Button* b : engine().focus().Controls()) names.push_back(b->name());
        return names;
    }
    std::string Focused() {
        core::Button* b = engine().focus().Focused();
        return b ? b->name() : "";
    }
    void Keys(std::vector<UiKey> keys) {
        core::PlatformInput input;
        input.keys = std::move(keys);
        game->Frame(input);
    }
    // Lets a window that has just come up settle, so Confirm presses its focused control.
    void Settle() {
        for (int i = 0; i < 30; ++i) game->Frame({});
    }
    void FallIntoTheResults() {
        manager().GameOver();
        fixture::Advance(engine(), 1);
    }
};

struct WindowCase {
    const char* name;
    bool tutorial;  // a fresh save: the first run's rare creature
    std::function<void(WindowFocus&)> open;
    std::vector<std::string> order;
    std::string main;
};

class EveryWindow : public WindowFocus, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(EveryWindow, FocusesItsMainControlAndCyclesItsControlsInReadingOrder) {
    const WindowCase& c = GetParam();
    if (c.tutorial) store.SetInt(keys::kNarration, 0);
    store.SetInt(keys::kBonusCoins, 3);  // no coin bag: the same results every time
    StartRun();
    c.open(*this);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Focused(), c.main);

    // Tab walks the order and wraps; Shift+Tab walks back.
    const auto at = std::find(c.order.begin(), c.order.end(), c.main) - c.order.begin();
    for (size_t i = 1; i <= c.order.size(); ++i) {
        Keys({UiKey::Next});
        EXPECT_EQ(Focused(), c.order[(static_cast<size_t>(at) + i) % c.order.size()]);
    }
    Keys({UiKey::Previous});
    EXPECT_EQ(Focused(), c.order[(static_cast<size_t>(at) + c.order.size() - 1) % c.order.size()]);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, EveryWindow,
    ::testing::Values(
        WindowCase{
            "Spotted", true, [](WindowFocus&) {}, {"CloseSpottedWindow"}, "CloseSpottedWindow"},
        WindowCase{"Results",
                   false,
                   [](WindowFocus& t) { t.FallIntoTheResults(); },
                   {"Restart", "OpenCharacterMenu", "OpenLeaderboard", "GoHome"},
                   "Restart"},
        WindowCase{"Revive",
                   true,
                   [](WindowFocus& t) {
                       fixture::Press(t.engine(), "CloseSpottedWindow");
                       t.FallIntoTheResults();
                   },
                   {"CancelRevive", "PayToRevive", "WatchAdToRevive"},
                   "PayToRevive"},
        WindowCase{"Caught",
                   false,
                   [](WindowFocus& t) { t.manager().caughtWindow->SetActive(true); },
                   {"Restart", "GoHome"},
                   "Restart"},
        WindowCase{"FivePurpleStars",
                   false,
                   [](WindowFocus& t) { t.manager().spottedWindowPurpleStar->SetActive(true); },
                   {"ClosePurpleStarWindow"},
                   "ClosePurpleStarWindow"},
        // Modal and on top: the results' controls beneath it are not in its order.
        WindowCase{"PausePanelOverTheResults",
                   false,
                   [](WindowFocus& t) {
                       t.FallIntoTheResults();
                       t.game->Pause();
                   },
                   {"Resume", "ToggleSound", "ToggleMusic", "ReturnHome", "Quit"},
                   "Resume"}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(WindowFocus, ArrowsMoveToTheNearestControlThatWayAndConfirmPressesIt) {
    store.SetInt(keys::kBonusCoins, 3);
    StartRun();
    FallIntoTheResults();
    ASSERT_EQ(Focused(), "Restart");
    // The ring shows once keys are used, and goes again with a click or touch.
    EXPECT_FALSE(engine().focus().ringShown());
    Keys({UiKey::Down});
    EXPECT_EQ(Focused(), "OpenCharacterMenu");
    EXPECT_TRUE(engine().focus().ringShown());
    Keys({UiKey::Right});
    EXPECT_EQ(Focused(), "OpenLeaderboard");
    Keys({UiKey::Up});
    EXPECT_EQ(Focused(), "Restart");
    Keys({UiKey::Left});  // nothing straight left: the nearest down the left side
    EXPECT_EQ(Focused(), "OpenCharacterMenu");
    Keys({UiKey::Down});
    EXPECT_EQ(Focused(), "GoHome");

    // A click moves the focus too.
    Keys({UiKey::Up, UiKey::Up});
    ASSERT_TRUE(fixture::Press(engine(), "OpenLeaderboard"));
    EXPECT_EQ(Focused(), "OpenLeaderboard");
    EXPECT_FALSE(engine().focus().ringShown());

    Settle();
    Keys({UiKey::Previous, UiKey::Previous, UiKey::Confirm});  // back to Restart, pressed
    Frames(engine(), 1);
    EXPECT_EQ(manager().score, 0);
    EXPECT_TRUE(player().gameObject().activeInHierarchy()) << "Play again did not start a run";
    EXPECT_EQ(Focused(), "") << "a run has no window up";
}

TEST_F(WindowFocus, TheFirstRunsSpottedWindowClosesFromTheKeyboardThenKeysTap) {
    store.SetInt(keys::kNarration, 0);
    StartRun();
    ASSERT_TRUE(fixture::Shown(engine(), "CloseSpottedWindow"));
    Settle();
    Keys({UiKey::Confirm});
    EXPECT_FALSE(fixture::Shown(engine(), "CloseSpottedWindow"));
    EXPECT_TRUE(engine().input().tapBegan) << "a pressed control is a tap, as a click is";

    // With no window up Confirm and Up tap the screen's centre; the other keys do nothing.
    for (UiKey key : {UiKey::Confirm, UiKey::Up}) {
        Keys({key});
        EXPECT_TRUE(engine().input().tapBegan);
        EXPECT_FLOAT_EQ(engine().input().tapPosition.x, core::kScreenWidth / 2);
    }
    for (UiKey key : {UiKey::Down, UiKey::Left, UiKey::Right, UiKey::Next}) {
        Keys({key});
        EXPECT_FALSE(engine().input().tapBegan);
    }
}

TEST_F(WindowFocus, HopKeysPressedAsTheReviveOfferAppearsBuyNothing) {
    store.SetInt(keys::kPurpleStar, 5);
    store.SetInt(keys::kCoinCount, 1000);
    store.SetInt(keys::kReviveAmount, 100);
    StartRun();
    Settle();
    Keys({UiKey::Confirm});  // the five stars
    Settle();
    Keys({UiKey::Confirm});  // the spotted creature
    ASSERT_FALSE(fixture::Shown(engine(), "CloseSpottedWindow"));
    const int price = store.GetInt(keys::kReviveAmount, -1);
    manager().GameOver();
    // A keyboard player hammering the hop key through the fall and past the offer's arrival.
    for (int i = 0; i < 120 && !fixture::Shown(engine(), "PayToRevive"); ++i)
        Keys({UiKey::Confirm});
    ASSERT_TRUE(fixture::Shown(engine(), "PayToRevive"));
    for (int i = 0; i < 25; ++i) Keys({UiKey::Confirm});
    EXPECT_EQ(Focused(), "PayToRevive");
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 1000) << "a revive was bought by a hop key";
    EXPECT_EQ(store.GetInt(keys::kReviveAmount, -1), price);
    // Half a second after it came up, Confirm is the player's own choice.
    Settle();
    Keys({UiKey::Confirm});
    EXPECT_LT(store.GetInt(keys::kCoinCount), 1000);
}

TEST_F(WindowFocus, LosingTheWindowFocusPausesTheRunUntilResume) {
    StartPlaying();
    core::PlatformInput tap;
    tap.tapBegan = true;
    tap.tapPosition = {270, 480};
    game->Frame(tap);
    Frames(engine(), 5);  // in the air
    const double time = engine().clock().time;
    const core::Vec3 at = player().gameObject().position();

    core::PlatformInput lost;
    lost.focusLost = true;
    game->Frame(lost);
    ASSERT_TRUE(game->paused());
    EXPECT_EQ(Focused(), "Resume");
    for (int i = 0; i < 60; ++i) game->Frame({}, 1.0f / 60);
    EXPECT_DOUBLE_EQ(engine().clock().time, time) << "the game clock ran while paused";
    EXPECT_FLOAT_EQ(player().gameObject().position().y, at.y);
    // Taps on the world and on the controls beneath the panel do nothing.
    game->Frame(tap);
    EXPECT_FLOAT_EQ(player().gameObject().position().y, at.y);

    Keys({UiKey::Confirm});  // Resume
    EXPECT_FALSE(game->paused());
    Frames(engine(), 2);
    EXPECT_GT(engine().clock().time, time);
    EXPECT_NE(player().gameObject().position().x, at.x) << "the creature walks on";
    EXPECT_EQ(manager().score, 1) << "pressing Resume is no hop";
}

TEST_F(WindowFocus, AClickOnResumeIsNoHop) {
    StartPlaying();
    game->Pause();
    Settle();
    core::Vec2 resume;
    for (core::Button* b : engine().ShownButtons())
        if (b->name() == "Resume") resume = b->Center();
    core::PlatformInput click;
    click.tapBegan = true;
    click.tapPosition = resume;
    game->Frame(click);
    EXPECT_FALSE(game->paused());
    Frames(engine(), 30);
    EXPECT_EQ(manager().score, 0) << "the click that resumed also hopped";
    Tap();  // the next tap is a hop again
    EXPECT_EQ(manager().score, 1);
}

// Touch has no Escape: the on-screen Pause opens the same panel, and its tap is no hop.
TEST_F(WindowFocus, TheOnScreenPauseButtonOpensThePanelWithoutAHop) {
    StartPlaying();
    Frames(engine(), 5);
    const core::Vec3 at = player().gameObject().position();
    core::Button* pause = nullptr;
    for (core::Button* b : engine().ShownButtons())
        if (b->name() == "Pause") pause = b;
    ASSERT_NE(pause, nullptr);
    core::PlatformInput tap;
    tap.tapBegan = true;
    tap.tapPosition = pause->Center();
    game->Frame(tap);
    ASSERT_TRUE(game->paused());
    EXPECT_EQ(Focused(), "Resume");
    EXPECT_FALSE(player().isJumping);
    EXPECT_FLOAT_EQ(player().gameObject().position().y, at.y);
    // The keys pass it by: it is the pointer's way to the panel.
    Settle();
    Keys({UiKey::Confirm});
    EXPECT_FALSE(game->paused());
    EXPECT_EQ(Focused(), "");
}

// A paused window runs no frames while it waits for the player: the time it stood idle still
// settles the panel, so the first Enter presses Resume.
TEST_F(WindowFocus, ThePanelSettlesOverTimeTheWindowStoodIdle) {
    StartPlaying();
    game->Pause();
    game->Frame({});
    Keys({UiKey::Confirm});
    ASSERT_TRUE(game->paused()) << "a panel just shown takes no Confirm";
    engine().PassIdleTime(0.6);
    Keys({UiKey::Confirm});
    EXPECT_FALSE(game->paused());
    EXPECT_EQ(manager().score, 0) << "the Enter that resumed also hopped";
}

TEST_F(WindowFocus, PauseKeysToggleThePanelAndItsSwitchesFlipTheSound) {
    StartPlaying();
    core::PlatformInput toggle;
    toggle.togglePause = true;
    game->Frame(toggle);
    ASSERT_TRUE(game->paused());
    game->Frame(toggle);  // Escape, P or Start again resumes
    EXPECT_FALSE(game->paused());
    game->Frame(toggle);
    core::PlatformInput back;
    back.back = true;  // a pad's B
    game->Frame(back);
    EXPECT_FALSE(game->paused());
    game->Frame(back);  // B does not pause
    EXPECT_FALSE(game->paused());

    int changes = 0;
    game->onSwitchesChanged = [&] { ++changes; };
    game->Pause();
    Settle();
    Keys({UiKey::Down, UiKey::Confirm});  // ToggleSound
    EXPECT_FALSE(engine().soundOn());
    EXPECT_TRUE(engine().musicOn());
    Keys({UiKey::Down, UiKey::Confirm});  // ToggleMusic
    EXPECT_FALSE(engine().musicOn());
    EXPECT_EQ(changes, 2);
    std::string sound, music;
    for (core::Label* l : engine().ShownLabels()) {
        if (l->gameObject().name == "soundCaption") sound = l->text;
        if (l->gameObject().name == "musicCaption") music = l->text;
    }
    EXPECT_EQ(sound, "Sound: off");
    EXPECT_EQ(music, "Music: off");

    Keys({UiKey::Down, UiKey::Down, UiKey::Confirm});  // Quit
    EXPECT_TRUE(game->quitRequested());
}

}  // namespace
}  // namespace run
