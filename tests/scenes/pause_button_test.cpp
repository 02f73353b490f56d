// The on-screen Pause in the garden: the same panel as Escape, over a garden that stands still.

#include <gtest/gtest.h>

#include "tests/home/home_fixture.hpp"

namespace scenes {
namespace {

class GardenPause : public home::fixture::RealHome {};

TEST_F(GardenPause, TheButtonOpensThePausePanelAndResumeClosesIt) {
    StartHome();
    home::fixture::Advance(engine(), 3);
    ASSERT_TRUE(home::fixture::Press(engine(), "Pause"));
    EXPECT_TRUE(game->paused());
    EXPECT_TRUE(home::fixture::Shown(engine(), "ToggleSound"));
    // Covered by the modal panel: a tap where it is leaves the panel up.
    home::fixture::Press(engine(), "Pause");
    EXPECT_TRUE(game->paused());
    EXPECT_TRUE(home::fixture::Shown(engine(), "Resume"));
    ASSERT_TRUE(home::fixture::Press(engine(), "Resume"));
    EXPECT_FALSE(game->paused());
    EXPECT_TRUE(home::fixture::Shown(engine(), "Pause"));
}

}  // namespace
}  // namespace scenes
