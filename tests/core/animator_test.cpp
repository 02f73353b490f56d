/*
 * Drives an Animator through its integer parameters and checks which state plays and at what time.
 * The fixture gives one object three states whose apply callbacks only record their name and time,
 * so the tests can read back the poses instead of looking at a picture. Setting "Movement" selects
 * a state through the number-to-name table, and running frames advances its time.
 */
#include "core/animator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/scene_fixture.hpp"

namespace core {
namespace {

class AnimatorTest : public testing_support::SceneTest {
  protected:
    void SetUp() override {
        Build([&](Engine& e) {
            animator = &e.CreateObject("creature").Add<Animator>();
            for (const char* name : {"Idle", "Walk", "Jump"}) {
                Animator::State state;
                state.length = 0.5f;
                state.loop = std::string(name) != "Jump";
                // Captures name by value because the callback runs long after this loop has ended;
                // the string literal it points to lives on.
                state.apply = [this, name](GameObject&, float t) { poses.push_back({name, t}); };
                animator->states[name] = state;
            }
            animator->movementStates = {{0, "Idle"}, {1, "Walk"}, {2, "Jump"}};
            animator->defaultState = "Idle";
        });
    }
    struct Pose {
        std::string state;
        float time;
    };
    Animator* animator = nullptr;
    std::vector<Pose> poses;
};

TEST_F(AnimatorTest, MovementPlaysItsStateFromTheStartOnlyWhenTheValueChanges) {
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->SetInteger("Movement", 1);
    EXPECT_EQ(animator->currentState(), "Walk");
    // No frame has run since the switch, so SetInteger itself must have applied the new state's
    // first pose.
    ASSERT_FALSE(poses.empty());
    EXPECT_EQ(poses.back().state, "Walk");
    EXPECT_EQ(poses.back().time, 0);
    Frames(6);
    EXPECT_NEAR(animator->stateTime(), 6 * testing_support::kStep, 1e-5);

    // The same value again does not restart the state.
    animator->SetInteger("Movement", 1);
    EXPECT_NEAR(animator->stateTime(), 6 * testing_support::kStep, 1e-5);

    animator->SetInteger("Movement", 2);
    EXPECT_EQ(animator->currentState(), "Jump");
    EXPECT_EQ(animator->stateTime(), 0);

    // Another parameter, or a value with no state, leaves the state playing.
    animator->SetInteger("Other", 1);
    animator->SetInteger("Movement", 7);
    EXPECT_EQ(animator->currentState(), "Jump");
    // The value 7 is stored although no state belongs to it.
    EXPECT_EQ(animator->GetInteger("Movement"), 7);
    EXPECT_EQ(animator->GetInteger("Other"), 1);
    EXPECT_EQ(animator->GetInteger("Unset"), 0);
}

TEST_F(AnimatorTest, SpeedScalesTimeLoopingStatesWrapAndOthersHoldTheirEnd) {
    animator->speed = 2;
    animator->SetInteger("Movement", 1);
    Frames(18);  // 0.3 s at speed 2 is 0.6 s into a 0.5 s loop
    EXPECT_NEAR(poses.back().time, 0.1f, 1e-4);
    animator->SetInteger("Movement", 2);
    Frames(18);
    EXPECT_EQ(poses.back().state, "Jump");
    // Jump also gets 0.6 s of scaled time, but without looping it stops at its 0.5 s length.
    EXPECT_FLOAT_EQ(poses.back().time, 0.5f);
}

}  // namespace
}  // namespace core
