// Real time is paid in fixed steps: one a frame on a 60 Hz display whatever its jitter, as many
// as the time asks for on others, a frame's input with the first step it pays, and a stall
// capped.

#include <gtest/gtest.h>

#include <vector>

#include "app/fixed_steps.hpp"
#include "core/progress_store.hpp"
#include "tests/replay/replay_fixture.hpp"

namespace {

struct Display {
    double hz;
    double jitter;  // seconds added and taken away on alternate frames
    int frames;
    int minSteps, maxSteps;  // over all the frames
};

class FixedStepsTest : public testing::TestWithParam<Display> {};

TEST_P(FixedStepsTest, PaysWholeStepsAtTheDisplaysPace) {
    const Display d = GetParam();
    testing_support::RecordingGame g;
    g.Start(app::kRunScene);
    app::FixedSteps steps;
    const uint64_t before = g.game->engine().frameNumber();
    for (int i = 0; i < d.frames; ++i)
        steps.Advance(*g.game, {}, 1 / d.hz + (i % 2 ? d.jitter : -d.jitter));
    const auto taken = static_cast<int>(g.game->engine().frameNumber() - before);
    EXPECT_GE(taken, d.minSteps);
    EXPECT_LE(taken, d.maxSteps);
}

INSTANTIATE_TEST_SUITE_P(Displays, FixedStepsTest,
                         testing::Values(Display{60, 0, 120, 120, 120},
                                         Display{60, 0.003, 120, 120, 120},
                                         Display{144, 0, 288, 119, 121},
                                         Display{30, 0, 60, 119, 121}));

// A paused window wakes only for an event, and its frame is short: the press must be seen
// at once, not at the next event (a Resume pressed by Enter waited for a second key).
TEST(FixedStepsTest, AnInputTooEarlyForAStepTakesOneInAdvanceAndAStallIsCapped) {
    testing_support::RecordingGame g;
    g.Start(app::kRunScene);
    app::FixedSteps steps;
    core::PlatformInput tap;
    tap.tapBegan = true;
    tap.tapPosition = {270, 480};
    tap.digits = {3};
    tap.pointerDown = true;
    tap.pointerPosition = {270, 480};
    const uint64_t start = g.game->engine().frameNumber();
    steps.Advance(*g.game, tap, 0.004);
    EXPECT_EQ(g.game->engine().frameNumber(), start + 1);
    EXPECT_TRUE(g.game->engine().input().tapBegan);
    EXPECT_TRUE(g.game->engine().input().pointerDown);
    // The step taken early is paid back: the next frame's time owes none.
    steps.Advance(*g.game, {}, 0.013);
    EXPECT_EQ(g.game->engine().frameNumber(), start + 1);
    // Without an event, a frame too short for a step still waits for one.
    steps.Advance(*g.game, {}, 0.004);
    EXPECT_EQ(g.game->engine().frameNumber(), start + 1);
    steps.Advance(*g.game, {}, 0.013);
    EXPECT_EQ(g.game->engine().frameNumber(), start + 2);
    // A drag held through a frame of two steps is held in both.
    core::PlatformInput held;
    held.pointerDown = true;
    steps.Advance(*g.game, held, 0.034);
    EXPECT_EQ(g.game->engine().frameNumber(), start + 4);
    EXPECT_TRUE(g.game->engine().input().pointerDown);
    // A stall of two seconds is no more than six steps.
    steps.Advance(*g.game, {}, 2.0);
    EXPECT_EQ(g.game->engine().frameNumber(), start + 4 + app::FixedSteps::kMaxSteps);
}

}  // namespace
