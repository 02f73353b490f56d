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
    EXPECT_NE(player().gameObject().position().y, at.y);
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
