// The slider: a tap on its track moves the knob there and sets the value from 0 to 1.

#include "core/slider.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/engine.hpp"
#include "tests/core/scene_fixture.hpp"

namespace core {
namespace {

class SliderTest : public testing_support::SceneTest {
  protected:
    // A 200-pixel track centred at (270, 480), its knob a child.
    void Make() {
        Build([&](Engine& e) {
            GameObject& ui = e.CreateUiRoot("ui");
            track = &e.CreateObject("track", &ui);
            track->SetLocalPosition({270, 480, 0});
            // The callback counts the reported changes, so tests can tell a value that was merely
            // set again from one that changed.
            slider = &track->Add<Slider>("OnSliderChange", Vec2{200, 40}, [this] { ++changes; });
            GameObject& knob = e.CreateObject("knob", track);
            // The knob is a child of the track, so its local x is measured from the track's centre
            // and runs from -100 to 100.
            slider->handle = &knob;
        });
    }
    GameObject* track = nullptr;
    Slider* slider = nullptr;
    int changes = 0;
};

// A tap on the track gives (x - 170) / 200, and the knob goes to (value - 0.5) * 200. Tapping x =
// 220 gives 0.25 and puts the knob at -50.
struct TapCase {
    const char* name;
    Vec2 at;
    float value;  // afterwards, from 0
    int changes;
    float knobX;  // the knob's place on the track (it starts in the middle)
};
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class SliderTaps : public SliderTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(SliderTaps, SetTheValueWhereTheTapLands) {
    const TapCase& c = GetParam();
    Make();
    Frames(1, true, c.at);
    EXPECT_FLOAT_EQ(slider->value(), c.value);
    EXPECT_EQ(changes, c.changes);
    EXPECT_FLOAT_EQ(slider->handle->localPosition().x, c.knobX);
}

// The end taps lie exactly on the track's edges and still count. LeftEnd leaves the value at 0, so
// no change is reported, yet the knob moves from the middle to -100. The two misses, 10 pixels
// past the right edge and 30 above the top one, leave the knob where it was.
INSTANTIATE_TEST_SUITE_P(Track, SliderTaps,
                         ::testing::Values(TapCase{"LeftEnd", {170, 480}, 0, 0, -100},
                                           TapCase{"RightEnd", {370, 480}, 1, 1, 100},
                                           TapCase{"Middle", {270, 480}, 0.5f, 1, 0},
                                           TapCase{"AQuarter", {220, 470}, 0.25f, 1, -50},
                                           TapCase{"BesideTheTrack", {380, 480}, 0, 0, 0},
                                           TapCase{"AboveTheTrack", {270, 430}, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<TapCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SliderTest, SetValueClampsAndCallsTheChangeOnlyWhenItChanges) {
    Make();
    slider->SetValue(1.7f);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    // The value was clamped to 1 already, so this call must not report a second change.
    slider->SetValue(1);
    EXPECT_EQ(changes, 1);
    slider->SetValue(-3);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_FLOAT_EQ(slider->handle->localPosition().x, -100);
}

TEST_F(SliderTest, AHiddenSliderTakesNoTap) {
    Make();
    track->SetActive(false);
    // The same tap sets a visible slider to 1, as the RightEnd case shows.
    Frames(1, true, {370, 480});
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(SliderTest, AScaledTrackMapsTheTapOverItsDrawnWidth) {
    Make();
    track->SetLocalScale({2, 1, 1});  // 400 pixels wide on screen
    Frames(1, true, {370, 480});
    // The scaled track starts at 270 - 200 = 70, so the tap lands at (370 - 70) / 400 = 0.75.
    // Measured against the unscaled width it would be the right end, 1.
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}

}  // namespace
}  // namespace core
