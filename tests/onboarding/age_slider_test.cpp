// The age window: its slider's texts and the turtle that grows with it, and the confirmation.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/slider.hpp"
#include "onboarding/age_slider.hpp"
#include "tests/home/home_fixture.hpp"

namespace onboarding {
namespace {

struct AgeCase {
    float value;
    const char* text;
    float scale;
    int age;
    friend std::ostream& operator<<(std::ostream& o, const AgeCase& c) { return o << c.value; }
};

class AgeWindow : public home::fixture::RealHome, public ::testing::WithParamInterface<AgeCase> {
  protected:
    // The first narration read to its end opens the window.
    AgeSlider& Open() {
        StartHome();
        home::fixture::Advance(engine(), 3);
        for (int i = 0; i < 5; ++i) run::fixture::Tap(engine(), {270, 150});
        EXPECT_EQ(store.GetInt(keys::kAge, -1), 0);
        AgeSlider* age = engine().FindFirst<AgeSlider>();
        EXPECT_NE(age, nullptr);
        return *age;
    }
};

TEST_P(AgeWindow, TheSliderSetsTheAgeItsTextAndTheTurtlesSize) {
    const AgeCase& c = GetParam();
    AgeSlider& age = Open();
    age.slider->SetValue(0.3f);  // somewhere else first, so every case is a change
    age.slider->SetValue(c.value);
    EXPECT_EQ(age.ageText->text, c.text);
    EXPECT_NEAR(age.turtle->localScale().x, c.scale, 1e-5);
    ASSERT_TRUE(home::fixture::Press(engine(), "ConfirmAge"));
    EXPECT_EQ(store.GetInt(keys::kAge), c.age);
    EXPECT_FALSE(age.window->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Table, AgeWindow,
                         ::testing::Values(AgeCase{0, "Less than 5 Years Old", 1, 4},
                                           AgeCase{0.5f, "11 Years Old", 1.2f, 11},
                                           AgeCase{1, "More than 18 Years Old", 1.4f, 19}));

TEST_F(AgeWindow, AMoveWithinOneYearChangesNothing) {
    AgeSlider& age = Open();
    age.slider->SetValue(0.5f);
    age.slider->SetValue(0.52f);  // still 11
    EXPECT_EQ(age.ageText->text, "11 Years Old");
    EXPECT_NEAR(age.turtle->localScale().x, 1.2f, 1e-5);
}

TEST_F(AgeWindow, ConfirmingUntouchedSavesTheFirstAgeAndItNeverOpensAgain) {
    Open();
    ASSERT_TRUE(home::fixture::Press(engine(), "ConfirmAge"));
    EXPECT_EQ(store.GetInt(keys::kAge), 4);
    Restart();
    EXPECT_FALSE(engine().FindFirst<AgeSlider>());
}

// ---- the finger, the mouse and the arrow keys ----

// One frame with the pointer held (or not) at `at`; `began` when it went down this frame.
void Pointer(core::Engine& engine, core::Vec2 at, bool down, bool began = false) {
    core::PlatformInput input;
    input.tapBegan = began;
    input.tapPosition = at;
    input.pointerDown = down;
    input.pointerPosition = at;
    engine.Frame(app::kFixedStep, input);
}

void Keys(core::Engine& engine, std::vector<core::UiKey> keys) {
    core::PlatformInput input;
    input.keys = std::move(keys);
    engine.Frame(app::kFixedStep, input);
}

// The track runs from x 110 to 430 at y 540 on the logical screen.
TEST_F(AgeWindow, ADragBegunOnTheTrackFollowsThePointerUntilItLetsGo) {
    AgeSlider& age = Open();
    Pointer(engine(), {112, 540}, true, true);
    EXPECT_EQ(age.ageText->text, "Less than 5 Years Old");
    Pointer(engine(), {200, 560}, true);
    Pointer(engine(), {271, 600}, true);  // off the track's height: the drag still holds
    EXPECT_EQ(age.ageText->text, "11 Years Old");
    Pointer(engine(), {520, 600}, true);  // past the end: the knob stays at the end
    EXPECT_EQ(age.ageText->text, "More than 18 Years Old");
    EXPECT_NEAR(age.slider->value(), 1, 1e-6);
    Pointer(engine(), {520, 600}, false);
    Pointer(engine(), {150, 540}, false);  // a hover after the release moves nothing
    EXPECT_NEAR(age.slider->value(), 1, 1e-6);
}

TEST_F(AgeWindow, ADragBegunBesideTheTrackLeavesItAlone) {
    AgeSlider& age = Open();
    Pointer(engine(), {270, 700}, true, true);
    Pointer(engine(), {400, 540}, true);
    EXPECT_EQ(age.ageText->text, "Less than 5 Years Old");
    EXPECT_FALSE(age.slider->dragging());
}

TEST_F(AgeWindow, TheArrowKeysMoveItAYearAtATimeBetweenTheEnds) {
    AgeSlider& age = Open();
    Keys(engine(), {core::UiKey::Left});
    EXPECT_EQ(age.ageText->text, "Less than 5 Years Old");
    Keys(engine(), {core::UiKey::Right});
    EXPECT_EQ(age.ageText->text, "5 Years Old");
    for (int year = 6; year <= 18; ++year) {
        Keys(engine(), {core::UiKey::Right});
        EXPECT_EQ(age.ageText->text, std::to_string(year) + " Years Old");
    }
    Keys(engine(), {core::UiKey::Right, core::UiKey::Right});
    EXPECT_EQ(age.ageText->text, "More than 18 Years Old");
    Keys(engine(), {core::UiKey::Left});
    EXPECT_EQ(age.ageText->text, "18 Years Old");
    ASSERT_TRUE(home::fixture::Press(engine(), "ConfirmAge"));
    EXPECT_EQ(store.GetInt(keys::kAge), 18);
}

}  // namespace
}  // namespace onboarding
