#include "course/boulder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/engine.hpp"
#include "course/ground_spawner.hpp"
#include "run/cam_follow.hpp"
#include "tests/course/course_fixture.hpp"

namespace course {
namespace {

using fixture::kFrame;
using fixture::kRise;
constexpr float kRest = 1.6f;  // how high above its piece the boulder rests

float RestYFor(int index) {
    return kRise * static_cast<float>(index) + kRest;
}

// A column of ten steps held by a spawner that never runs, a camera whose shakes can be
// counted, and one boulder on the step `top`.
class CourseBoulderTest : public ::testing::Test {
  protected:
    void Build(int top, float disablerY = -100) {
        scene.Load({}, [this, top, disablerY](core::Engine& e) {
            spawner = scene.spawner;
            for (int i = 0; i < 10; ++i) {
                core::GameObject& step = e.CreateObject("step");
                step.SetLocalPosition(
                    {0, kRise * static_cast<float>(i), 0.1f * static_cast<float>(i)});
                scene.Stack(step, false);
            }
            core::GameObject& c = e.CreateObject("camera");
            c.SetLocalPosition({0, 4, -10});
            cam = &c.Add<run::CamFollow>();
            cam->follow = false;
            core::GameObject& disabler = e.CreateObject("bottomDisabler", &c);
            disabler.SetPosition({0, disablerY, 0});

            core::GameObject& b = e.CreateObject("boulder");
            b.SetLocalPosition({0.5f, spawner->grounds[top]->position().y, 0});
            boulder = &b.Add<Boulder>();
            boulder->cam = cam;
            boulder->ground = spawner;
            boulder->groundIndex = top;
            boulder->bottomDisabler = &disabler;
        });
        boulder->StartSequence(boulder->StartDrop());
    }

    float RestY(int index) { return spawner->grounds[index]->position().y + kRest; }
    double Time() { return engine.clock().time; }

    struct Timeline {
        std::vector<double> shakes;  // when a light shake began
        std::vector<double> moves;   // when the boulder's target stepped down
    };
    // Runs `seconds` of frames and notes what happened on each.
    Timeline Run(double seconds) {
        Timeline t;
        float target = boulder->movePos().y;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            int speed = cam->followSpeed;
            engine.Frame(kFrame, {});
            if (speed != 20 && cam->followSpeed == 20) t.shakes.push_back(Time());
            if (boulder->movePos().y != target) {
                EXPECT_NEAR(target - boulder->movePos().y, kRise, 1e-4) << "one step at a time";
                target = boulder->movePos().y;
                t.moves.push_back(Time());
            }
        }
        return t;
    }

    fixture::CourseScene scene{5};
    core::Engine& engine = scene.engine;
    GroundSpawner* spawner = nullptr;
    run::CamFollow* cam = nullptr;
    Boulder* boulder = nullptr;
};

TEST_F(CourseBoulderTest, RisesFromItsStepToRestAboveIt) {
    Build(9);
    EXPECT_FLOAT_EQ(boulder->gameObject().position().y, spawner->grounds[9]->position().y);
    EXPECT_FLOAT_EQ(boulder->movePos().y, RestY(9));
    engine.Frame(kFrame, {});
    EXPECT_GT(boulder->gameObject().position().y, spawner->grounds[9]->position().y);
    EXPECT_LT(boulder->gameObject().position().y, RestY(9));
    Run(0.5);
    EXPECT_FLOAT_EQ(boulder->gameObject().position().y, RestY(9));
    EXPECT_FLOAT_EQ(boulder->gameObject().position().x, 0.5f);
    EXPECT_EQ(boulder->groundIndex, 9);
}

struct DropCase {
    int top;
    int drops;
};

class CourseBoulderDropTest : public CourseBoulderTest,
                              public ::testing::WithParamInterface<DropCase> {};

TEST_P(CourseBoulderDropTest, DropsAStepEveryTwoPointTwoSecondsForSevenRoundsAtMost) {
    const DropCase c = GetParam();
    Build(c.top);
    const double start = Time();
    Timeline t = Run(30);
    ASSERT_EQ(t.shakes.size(), static_cast<size_t>(c.drops));
    for (int i = 0; i < c.drops; ++i) EXPECT_NEAR(t.shakes[i] - start, 2.2 * (i + 1), 1e-4) << i;
    // The target only ever moves on a drop.
    for (double move : t.moves)
        EXPECT_NE(std::find(t.shakes.begin(), t.shakes.end(), move), t.shakes.end()) << move;
    EXPECT_EQ(boulder->groundIndex, c.top - c.drops);
    // Still resting where its last move took it.
    EXPECT_FLOAT_EQ(boulder->gameObject().position().y, boulder->movePos().y);
    EXPECT_TRUE(boulder->gameObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(CourseTops, CourseBoulderDropTest,
                         ::testing::Values(DropCase{9, 7}, DropCase{7, 7}, DropCase{3, 3},
                                           DropCase{0, 0}));

// Seven rounds lower the index seven times, but the seventh brings no fall: the boulder rests
// above the piece of the sixth.
TEST_F(CourseBoulderTest, TheSeventhRoundLowersTheIndexWithoutAFall) {
    Build(9);
    Timeline t = Run(30);
    EXPECT_EQ(t.shakes.size(), 7u);
    EXPECT_EQ(t.moves.size(), 6u);
    EXPECT_EQ(boulder->groundIndex, 2);
    EXPECT_FLOAT_EQ(boulder->movePos().y, RestY(3));
}

TEST_F(CourseBoulderTest, BelowTheDisablerItSaysSoOnceAndSwitchesOff) {
    // Resting above step 8 stays above the marker; above step 7 is below it.
    Build(9, (RestYFor(7) + RestYFor(8)) / 2);
    Timeline t = Run(4.0);
    EXPECT_TRUE(boulder->gameObject().activeSelf());
    EXPECT_FALSE(engine.log().Contains("disable"));
    t = Run(20);
    EXPECT_FALSE(boulder->gameObject().activeSelf());
    int lines = 0;
    for (const auto& line : engine.log().Lines())
        if (line.text == "disable" && line.level == core::Log::Level::Info) ++lines;
    EXPECT_EQ(lines, 1);
    // Only the drop that took it below; none after it was switched off.
    EXPECT_EQ(t.shakes.size(), 1u);
}

}  // namespace
}  // namespace course
