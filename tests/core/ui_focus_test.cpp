// The keyboard and gamepad focus, and which clicks a window lets through: layouts of controls
// against the keys pressed and the control that ends up focused.

#include "core/ui_focus.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/render.hpp"
#include "core/ui_window.hpp"
#include "tests/core/scene_fixture.hpp"

namespace core {
namespace {

struct Control {
    const char* name;
    Vec2 at;
    bool inWindow = true;  // under the window, or a control of the scene outside every window
};

class UiFocusTest : public testing_support::SceneTest {
  protected:
    // A window whose main control is `main`, with `controls` on it or beside it.
    void Show(const std::vector<Control>& controls, const std::string& main, bool modal) {
        Build([&](Engine& e) {
            GameObject& ui = e.CreateUiRoot("ui");
            GameObject& window = e.CreateObject("window", &ui);
            window.Add<UiWindow>({.mainControl = main, .modal = modal});
            for (const Control& c : controls) {
                GameObject& o = e.CreateObject(c.name, c.inWindow ? &window : &ui);
                o.SetLocalPosition({c.at.x, c.at.y, 0});
                std::string name = c.name;
                o.Add<Button>(ButtonDef{name, {60, 40}, [this, name] { pressed.push_back(name); }});
            }
        });
    }
    void Keys(std::initializer_list<UiKey> keys) {
        for (UiKey k : keys) {
            PlatformInput input;
            input.keys = {k};
            engine.Frame(testing_support::kStep, input);
        }
    }
    std::string Focused() {
        Button* b = engine.focus().Focused();
        return b ? b->name() : "";
    }
    std::vector<std::string> pressed;
};

// A 2 x 2 grid read left to right, top to bottom: A B / C D.
const std::vector<Control> kGrid = {
    {"A", {100, 100}}, {"B", {300, 100}}, {"C", {100, 300}}, {"D", {300, 300}}};

struct FocusCase {
    const char* name;
    std::vector<Control> layout;
    const char* main;
    bool modal;
    std::vector<UiKey> keys;
    const char* focused;
};
void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.name;
}

class UiFocusMoves : public UiFocusTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(UiFocusMoves, EndsOnTheExpectedControl) {
    const FocusCase& c = GetParam();
    Show(c.layout, c.main, c.modal);
    for (UiKey k : c.keys) Keys({k});
    EXPECT_EQ(Focused(), c.focused);
}

using K = UiKey;
INSTANTIATE_TEST_SUITE_P(
    Layouts, UiFocusMoves,
    ::testing::Values(
        FocusCase{"StartsOnTheMainControl", kGrid, "D", true, {}, "D"},
        FocusCase{"AnUnknownMainControlStartsOnTheFirst", kGrid, "Z", true, {}, "A"},
        FocusCase{"RightGoesToTheNeighbour", kGrid, "A", true, {K::Right}, "B"},
        FocusCase{"DownGoesToTheRowBelow", kGrid, "A", true, {K::Down}, "C"},
        FocusCase{"UpAndLeftComeBack", kGrid, "D", true, {K::Up, K::Left}, "A"},
        FocusCase{"NextReadsAlongTheRowThenTheNext", kGrid, "A", true, {K::Next, K::Next}, "C"},
        FocusCase{"NextWrapsAtTheEnd", kGrid, "D", true, {K::Next}, "A"},
        FocusCase{"PreviousWrapsAtTheStart", kGrid, "A", true, {K::Previous}, "D"},
        FocusCase{"LeftWithNothingThatWayGoesBackInReadingOrder", kGrid, "A", true, {K::Left}, "D"},
        FocusCase{"RightWithNothingThatWayGoesOnInReadingOrder", kGrid, "B", true, {K::Right}, "C"},
        FocusCase{"ARowIsControlsOfNearlyOneHeight",
                  {{"L", {100, 100}}, {"R", {300, 108}}, {"Below", {200, 300}}},
                  "L",
                  true,
                  {K::Next},
                  "R"},
        FocusCase{"AControlOutsideJoinsANonModalWindow",
                  {{"In", {100, 100}}, {"Out", {300, 100}, false}},
                  "In",
                  false,
                  {K::Right},
                  "Out"},
        FocusCase{"AModalWindowKeepsTheFocusToItself",
                  {{"In", {100, 100}}, {"Out", {300, 100}, false}},
                  "In",
                  true,
                  {K::Right, K::Next},
                  "In"}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST_F(UiFocusTest, ConfirmPressesTheFocusedControlOnce) {
    Show(kGrid, "A", true);
    // A window just shown takes no Confirm for a moment.
    Frames(static_cast<int>(UiWindow::kSettleSeconds / testing_support::kStep) + 1);
    Keys({K::Right, K::Confirm});
    EXPECT_EQ(pressed, (std::vector<std::string>{"B"}));
}

TEST_F(UiFocusTest, AClickMovesTheFocusToTheControlItPressed) {
    Show(kGrid, "A", true);
    Frames(1, true, {300, 300});
    EXPECT_EQ(pressed, (std::vector<std::string>{"D"}));
    EXPECT_EQ(Focused(), "D");
}

struct ClickCase {
    const char* name;
    bool modal;
    bool outsidePressed;
};
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class UiWindowClicks : public UiFocusTest, public ::testing::WithParamInterface<ClickCase> {};

// A window that is not modal (the results over a run) lets a click outside it reach the control
// it lands on; a modal one (the pause panel) keeps every click to its own controls.
TEST_P(UiWindowClicks, AClickOutsideTheWindowReachesTheControlUnlessItIsModal) {
    const ClickCase& c = GetParam();
    Show({{"In", {100, 100}}, {"Out", {300, 500}, false}}, "In", c.modal);
    Frames(1, true, {300, 500});
    EXPECT_EQ(pressed,
              c.outsidePressed ? std::vector<std::string>{"Out"} : std::vector<std::string>{});
    Frames(1, true, {100, 100});
    EXPECT_EQ(pressed.back(), "In");
}

INSTANTIATE_TEST_SUITE_P(Windows, UiWindowClicks,
                         ::testing::Values(ClickCase{"NotModal", false, true},
                                           ClickCase{"Modal", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFocusTest, WithNoWindowUpNothingIsFocused) {
    Build([&](Engine& e) {
        GameObject& ui = e.CreateUiRoot("ui");
        e.CreateObject("b", &ui).Add<Button>(ButtonDef{"Lonely", {60, 40}, [] {}});
    });
    EXPECT_EQ(engine.focus().TopWindow(), nullptr);
    EXPECT_FALSE(engine.focus().WindowUp());
    EXPECT_EQ(Focused(), "");
}

}  // namespace
}  // namespace core
