/*
 * Exercises the perfect-jump lines end to end: which grounds get a line when a checkpoint flag
 * moves, what the spawner logs at start-up, and what a crossing does to the manager's count and to
 * the line's flash. Each test builds a fresh LineScene, usually lets SetLines reveal lines, then
 * crosses one either by calling its trigger handler directly or by moving a body through it under
 * the physics. The results are read back from the manager, the line's sprite and the effect's
 * animator. SetLines has to come before a crossing, because the lines start hidden.
 */
#include "course/perfect_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/save_keys.hpp"
#include "core/animator.hpp"
#include "core/engine.hpp"
#include "core/physics.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/perfect_line_spawner.hpp"
#include "course/tags.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "scenes/checkpoint_parts.hpp"
#include "scenes/scene_kit.hpp"
#include "tests/course/course_fixture.hpp"
#include "tests/run/run_fixture.hpp"

namespace course {
namespace {

using fixture::kFrame;
using fixture::kRise;
constexpr int kGrounds = 8;

// Normal grounds built from the scene kit's perfect line, a line spawner over them, and a
// player whose manager counts the perfect jumps. The player's controller sits on a switched-off
// object: only its `gameMan` is read. `body` is what touches things.
class LineScene : public fixture::CourseScene {
  public:
    // With storeNarration false the key is left out of the store altogether and the narration
    // argument is ignored, which lets a test see the value used when nothing was saved. The key is
    // written before Load so that components built there already find it.
    explicit LineScene(int narration, bool storeNarration = true) : CourseScene(8) {
        if (storeNarration) store.SetInt(keys::kNarration, narration);
        const scenes::GameData& data = run::fixture::SharedGameData();
        Load({}, [this, &data](core::Engine& e) {
            core::GameObject& c = e.CreateObject("playerController");
            c.SetActive(false);
            controller = &c.Add<run::PlayerController>();
            controller->gameMan = manager;
            for (int i = 0; i < kGrounds; ++i) {
                core::GameObject& g = e.CreateObject("normalGround");
                // Ground i sits at height kRise * i, so an index in a test converts directly to a
                // height: ground 3 is at 3 * kRise.
                g.SetLocalPosition(
                    {0, kRise * static_cast<float>(i), 0.1f * static_cast<float>(i)});
                core::GameObject& lines = scenes::Child(g, "perfectLines");
                scenes::DressPerfectLine(scenes::PerfectLine(lines, data.course, 0), data,
                                         controller);
                // Grounds are stacked in rising order because the tests use one index both for the
                // list position, through Line(i), and for the height, through kRise * i. Stacking
                // in another order would break that match.
                Stack(g);
            }
            spawnerLines = &e.CreateObject("perfectLineSpawner").Add<PerfectLineSpawner>();
            spawnerLines->groundSpawner = spawner;
            flag = &e.CreateObject("checkpoint");
            body = &e.CreateObject("player");
            body->tag = tags::kPlayer;
            // Starts five units under ground 0, clear of the lines, so nothing is touched until a
            // test moves the body or calls a handler itself.
            body->SetLocalPosition({0, -5, 0});
            core::Collider::Box(*body,
                                {.size = {0.46f, 0.52f}, .offset = {0, -0.12f}, .moving = true});
        });
    }

    // Dereferences the lookup without a check, so i must be below kGrounds and the ground must
    // carry a line. The line may still be inactive, which is how Shown can ask about hidden ones.
    core::GameObject& Line(int i) { return *course::PerfectLineOf(*spawner->checkPointGrounds[i]); }
    PerfectLine& Perfect(int i) { return *Line(i).Get<PerfectLine>(); }
    core::Animator& Effect(int i) { return *Perfect(i).perfectAnim; }
    float EffectAlpha(int i) { return Effect(i).gameObject().Get<core::SpriteRenderer>()->color.a; }
    // Returns the indices in ascending order, so a test can compare against a plain list, and an
    // empty list means no line is active.
    std::vector<int> Shown() {
        std::vector<int> out;
        for (int i = 0; i < kGrounds; ++i)
            if (Line(i).activeSelf()) out.push_back(i);
        return out;
    }
    // Calls the handler directly, without collision or a frame step, so the count changes at once
    // and the same line can be crossed repeatedly with no need to leave it.
    void Cross(int i) { Perfect(i).OnTriggerEnter(*body); }

    run::PlayerController* controller = nullptr;
    PerfectLineSpawner* spawnerLines = nullptr;
    core::GameObject* flag = nullptr;
    core::GameObject* body = nullptr;
};

// ---- placing the lines ----

struct NarrationCase {
    int narration;
    bool shows;
};

class CoursePerfectLinesTest : public ::testing::TestWithParam<NarrationCase> {};

TEST_P(CoursePerfectLinesTest, EveryGroundAboveTheOtherFlagUpToTheMovedOnesOwnGetsALine) {
    const NarrationCase c = GetParam();
    LineScene s(c.narration);
    // A copy of the engine's generator, taken before SetLines. Drawing from the copy predicts the
    // spawner's values without advancing the engine's own sequence; taken any later, it would be
    // out of step.
    core::Random peek = s.engine.random();
    // The moved flag is on ground 5 and the other on ground 2. Ground 2 itself is excluded and
    // ground 5 included, which gives lines on 3, 4 and 5.
    s.spawnerLines->SetLines(5, 2, *s.flag);
    if (!c.shows) {
        EXPECT_TRUE(s.Shown().empty()) << "narration " << c.narration;
        return;
    }
    EXPECT_EQ(s.Shown(), (std::vector<int>{3, 4, 5}));
    // The loop must run downwards: each ground takes one draw, so the first predicted value
    // belongs to ground 5 and the last to ground 3.
    for (int i = 5; i >= 3; --i) {
        core::Vec3 p = s.Line(i).position();
        EXPECT_FLOAT_EQ(p.x, peek.RandomFloat(-1.6f, 1.6f)) << "drawn from the top down: " << i;
        EXPECT_FLOAT_EQ(p.y, kRise * static_cast<float>(i) + 0.3f) << "keeps its height";
    }
}

INSTANTIATE_TEST_SUITE_P(CourseStages, CoursePerfectLinesTest,
                         ::testing::Values(NarrationCase{0, false}, NarrationCase{1, false},
                                           NarrationCase{3, false}, NarrationCase{4, true},
                                           NarrationCase{5, true}));

TEST(CoursePerfectLineTest, FlagsOnOneGroundOrTheOtherAboveGetNoLines) {
    LineScene s(4);
    // Another copy of the generator, used to show that a call placing no lines draws no random
    // numbers either. Equal next values at the end mean neither call moved the sequence.
    core::Random before = s.engine.random();
    s.spawnerLines->SetLines(4, 4, *s.flag);
    s.spawnerLines->SetLines(2, 6, *s.flag);
    EXPECT_TRUE(s.Shown().empty());
    EXPECT_EQ(before.Next(), s.engine.random().Next());
}

// With stored false, narration is unused and the expected line is "0", the value read for an
// absent key.
struct LogCase {
    bool stored;
    int narration;
    const char* line;
};

class CoursePerfectLineLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(CoursePerfectLineLogTest, TheSpawnerTellsTheLogTheTutorialStageAtStartUp) {
    const LogCase c = GetParam();
    LineScene s(c.narration, c.stored);
    // Building the scene must not log yet; the message belongs to the first frame, and it has to
    // appear there exactly once.
    EXPECT_FALSE(s.engine.log().Contains(c.line));
    s.engine.Frame(kFrame, {});
    EXPECT_EQ(run::fixture::CountLog(s.engine, c.line, core::Log::Level::Info), 1);
}

INSTANTIATE_TEST_SUITE_P(CourseStages, CoursePerfectLineLogTest,
                         ::testing::Values(LogCase{false, 0, "0"}, LogCase{true, 4, "4"},
                                           LogCase{true, 5, "5"}));

// ---- crossing a line ----

TEST(CoursePerfectLineTest, TwoCrossingsCountTwoPerfectJumpsAndTheEffectStaysOnForItsTime) {
    LineScene s(4);
    s.spawnerLines->SetLines(1, 0, *s.flag);
    EXPECT_FALSE(s.Effect(1).enabled());
    EXPECT_EQ(s.EffectAlpha(1), 0) << "hidden until a perfect jump";

    s.Cross(1);
    EXPECT_EQ(s.manager->perfectJump(), 1);
    EXPECT_EQ(s.Perfect(1).line->color, scenes::kPerfectLineLightBlue);
    EXPECT_TRUE(s.Effect(1).enabled());
    s.Advance(0.3);
    EXPECT_GT(s.EffectAlpha(1), 0.3f);
    s.Cross(1);
    EXPECT_EQ(s.manager->perfectJump(), 2);
    // The time so far is 0.3 + 0.4 s less one frame, just short of 0.7 s, so the effect is still
    // on; the next frame ends it. Had the second crossing restarted the timer, the effect would
    // have lasted until 1.0 s.
    s.Advance(0.4 - kFrame);
    EXPECT_TRUE(s.Effect(1).enabled()) << "0.7 s after the first crossing, not the second";
    s.Advance(kFrame);
    EXPECT_FALSE(s.Effect(1).enabled());
    EXPECT_EQ(s.EffectAlpha(1), 0) << "it faded out before it went off";
    EXPECT_EQ(s.Perfect(1).line->color, scenes::kPerfectLineLightBlue) << "stays coloured";

    // The third crossing completes the streak: perfectJump returns to 0 while perfectJumpCount
    // rises to 1.
    s.Cross(1);  // the third of the streak
    EXPECT_EQ(s.manager->perfectJumpCount, 1);
    EXPECT_EQ(s.manager->perfectJump(), 0);
    EXPECT_TRUE(s.Effect(1).enabled()) << "a new flash";
}

TEST(CoursePerfectLineTest, OnlyThePlayerCounts) {
    LineScene s(4);
    s.spawnerLines->SetLines(1, 0, *s.flag);
    core::GameObject& boulder = s.engine.CreateObject("boulder");
    boulder.tag = tags::kDie;
    s.Perfect(1).OnTriggerEnter(boulder);
    EXPECT_EQ(s.manager->perfectJump(), 0);
    EXPECT_FALSE(s.Effect(1).enabled());
    EXPECT_EQ(s.Perfect(1).line->color, scenes::kPerfectLineRest);
}

TEST(CoursePerfectLineTest, JumpingThroughTheLineCountsButPassingBesideItDoesNot) {
    // The body is 0.46 wide, so its side reaches 0.23 from its centre. At 0.45 off centre it still
    // has to catch the line, and at 1.2 it has to miss.
    for (float offset : {0.0f, 0.45f, 1.2f}) {
        LineScene s(4);
        s.spawnerLines->SetLines(3, 2, *s.flag);
        const core::Vec3 line = s.Line(3).position();
        // From standing on ground 2 up to standing on ground 3, at the creature's jump speed.
        const float from = kRise * 2 + course::kWalkHeight, to = kRise * 3 + course::kWalkHeight;
        s.body->SetPosition({line.x + offset, from, 0});
        s.engine.Frame(kFrame, {});
        EXPECT_EQ(s.manager->perfectJump(), 0) << "standing below it does not count";
        for (float y = from; y < to;) {
            // Moves in frame-sized steps so the physics can report the contact on the way up. The
            // min trims the last step, so the body ends exactly at the standing height and the
            // loop terminates.
            y = std::min(to, y + 14 * kFrame);
            s.body->SetPosition({line.x + offset, y, 0});
            s.engine.Frame(kFrame, {});
        }
        // Short enough to stay inside the 0.7 s flash, so the effect's enabled state still tells
        // whether the line was crossed.
        s.Advance(0.2);
        const int expected = offset < 0.5f ? 1 : 0;
        EXPECT_EQ(s.manager->perfectJump(), expected) << "offset " << offset;
        EXPECT_EQ(s.Effect(3).enabled(), expected == 1);
    }
}

// The clean-up area hides a passed line; an effect it cut short must not stay on.
TEST(CoursePerfectLineTest, HidingTheLineMidFlashSwitchesTheEffectOffAndHidesIt) {
    LineScene s(4);
    s.spawnerLines->SetLines(1, 0, *s.flag);
    s.Cross(1);
    s.Advance(0.2);
    ASSERT_GT(s.EffectAlpha(1), 0);
    s.Line(1).SetActive(false);
    EXPECT_FALSE(s.Effect(1).enabled());
    EXPECT_EQ(s.EffectAlpha(1), 0);

    // Shows the same line again. The second's wait is longer than a whole flash, so anything left
    // over from the interrupted one would show up as a non-zero alpha before the new crossing.
    s.spawnerLines->SetLines(1, 0, *s.flag);
    s.Advance(1);
    EXPECT_EQ(s.EffectAlpha(1), 0);
    s.Cross(1);
    EXPECT_TRUE(s.Effect(1).enabled()) << "flashes again";
    s.Advance(0.7);
    EXPECT_FALSE(s.Effect(1).enabled());
}

}  // namespace
}  // namespace course
