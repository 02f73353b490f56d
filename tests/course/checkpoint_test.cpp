/*
 * Runs a pair of Checkpoint flags over a hand-stacked column of grounds and checks where they
 * first stand, how they glide, how a player's touch moves them and what such a move puts on the
 * ground. FlagScene wires the flags to each other and to the spawners and manager they use. Tests
 * of random moves copy the engine's generator just before the action, replay the draws on the copy
 * and compare, so the order of draws is part of what is checked. The last test uses flags built
 * from the scene data instead.
 */
#include "course/checkpoint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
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
#include "course/spike_manager.hpp"
#include "course/tags.hpp"
#include "run/manager_game.hpp"
#include "scenes/checkpoint_parts.hpp"
#include "tests/course/course_fixture.hpp"
#include "tests/run/run_fixture.hpp"

namespace course {
namespace {

using fixture::kFrame;
using fixture::kRise;
constexpr float kOffset = 1.0f;
constexpr float kFlagX = 1.75f;
constexpr float kDelay = 0.5f;
// Indices run from 0 to 13, so a move that would go higher has to end on kGrounds - 1 = 13.
constexpr int kGrounds = 14;

// Two flags on a column of normal grounds, with the real spike manager and line spawner; the
// spawner and the manager never run, they only hold the column and the score.
class FlagScene : public fixture::CourseScene {
  public:
    // The narration value is stored before the scene loads. In the loader, spikes and lines must
    // exist before Flag runs, because Flag copies both pointers into the new checkpoint, and the
    // flags can be linked to each other only once both are there.
    explicit FlagScene(uint64_t seed = 3, int score = 0, int narration = 0) : CourseScene(seed) {
        store.SetInt(keys::kNarration, narration);
        Load({.score = score}, [this](core::Engine& e) {
            spawner->delayStart = kDelay;
            for (int i = 0; i < kGrounds; ++i)
                Stack(fixture::StandInNormalGround(e, kRise * static_cast<float>(i)));
            spikes = &e.CreateObject("spikeManager").Add<SpikeManager>();
            spikes->groundSpawner = spawner;
            spikes->gameMan = manager;
            lines = &e.CreateObject("perfectLineSpawner").Add<PerfectLineSpawner>();
            lines->groundSpawner = spawner;
            flag[0] = &Flag(e, "checkpoint1", -kFlagX);
            flag[1] = &Flag(e, "checkpoint2", kFlagX);
            flag[0]->otherCPoint = flag[1];
            flag[1]->otherCPoint = flag[0];
            core::GameObject& p = e.CreateObject("player");
            p.tag = tags::kPlayer;
            player = &p;
        });
    }

    // Past the start-up delay: both flags have made their first move.
    void Place() { Advance(kDelay + kFrame); }
    void Touch(int i) { flag[i]->OnTriggerEnter(*player); }
    bool Waving(int i) { return flag[i]->poleWithAnimation->activeSelf(); }
    float GroundY(int index) { return spawner->checkPointGrounds[index]->position().y; }
    bool Spiked(int index) {
        return course::SpikeHolderOf(*spawner->checkPointGrounds[index])->activeSelf();
    }
    core::GameObject& Line(int index) {
        return *course::PerfectLineOf(*spawner->checkPointGrounds[index]);
    }
    // Takes away what the first placement put down.
    void Clear() {
        // The slots are reset along with their holder, so the column is back to the state
        // StandInNormalGround gives it.
        for (int i = 0; i < kGrounds; ++i) {
            Line(i).SetActive(false);
            core::GameObject& holder = *course::SpikeHolderOf(*spawner->checkPointGrounds[i]);
            holder.SetActive(false);
            for (int k = 0; k < 3; ++k) holder.child(k)->SetActive(false);
        }
    }
    int SpikedCount() {
        int n = 0;
        for (int i = 0; i < kGrounds; ++i) n += Spiked(i);
        return n;
    }
    int LineCount() {
        int n = 0;
        for (int i = 0; i < kGrounds; ++i) n += Line(i).activeSelf();
        return n;
    }

    SpikeManager* spikes = nullptr;
    PerfectLineSpawner* lines = nullptr;
    Checkpoint* flag[2] = {};
    core::GameObject* player = nullptr;

  private:
    Checkpoint& Flag(core::Engine& e, const std::string& name, float x) {
        core::GameObject& o = e.CreateObject(name);
        // Until the flag has a ground index it should keep this height, so the tests can read any
        // change of y as a glide.
        o.SetLocalPosition({x, kOffset, 0});
        auto& c = o.Add<Checkpoint>();
        c.pole = &e.CreateObject("pole", &o);
        core::GameObject& waving = e.CreateObject("poleWithAnimation", &o);
        waving.SetActive(false);
        c.poleWithAnimation = &waving;
        c.gameMan = manager;
        c.groundSpawner = spawner;
        c.offsetFromGroundLvl = kOffset;
        c.spikeManager = spikes;
        c.perfectLineSpawner = lines;
        return c;
    }
};

// The step a move draws at this score, without drawing it from the game's generator.
int PeekStep(core::Random& r, int score) {
    // RandomInt leaves out its upper bound: (1, 3) gives 1 or 2, (2, 4) gives 2 or 3, and (2, 5)
    // gives 2 to 4. The generator comes by reference, so a second call on the same copy yields the
    // following draw.
    if (score <= 0) return r.RandomInt(1, 3);
    if (score <= 9) return r.RandomInt(2, 4);
    return r.RandomInt(2, 5);
}

// ---- the first placement ----

TEST(CourseCheckpointTest, AtZeroPointsTheFlagsFirstStandOnOneOfFourPairs) {
    // Both steps are 1 or 2, counted from ground 0. The draws 1,1 and 1,2 and 2,2 stand as they
    // are; 2,1 would leave the second flag below the first, so it goes one above it, to 3.
    const std::set<std::pair<int, int>> allowed = {{1, 1}, {1, 2}, {2, 2}, {2, 3}};
    std::set<std::pair<int, int>> seen;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        FlagScene s(seed);
        s.Advance(kDelay - 2 * kFrame);
        for (Checkpoint* f : s.flag) {
            EXPECT_FALSE(f->groundIndex.has_value()) << "no index before the delay";
            EXPECT_FLOAT_EQ(f->gameObject().position().y, kOffset) << "no glide without one";
        }
        // Copied before Place, whose two draws it predicts: the first flag's step, then the
        // second's. Any other draw between them would break the match.
        core::Random peek = s.engine.random();
        int first = PeekStep(peek, 0);
        int second = PeekStep(peek, 0);
        if (second < first) second = first + 1;  // only the second flag finds the other placed
        s.Place();
        ASSERT_TRUE(s.flag[0]->groundIndex && s.flag[1]->groundIndex);
        std::pair<int, int> pair{*s.flag[0]->groundIndex, *s.flag[1]->groundIndex};
        EXPECT_EQ(pair, std::make_pair(first, second)) << "seed " << seed;
        EXPECT_TRUE(allowed.count(pair)) << pair.first << "," << pair.second;
        seen.insert(pair);
        for (Checkpoint* f : s.flag) {
            EXPECT_FLOAT_EQ(f->cpLocationY(), s.GroundY(*f->groundIndex) + kOffset);
        }
        EXPECT_EQ(s.LineCount(), 0) << "no perfect lines before the creatures are fed";
    }
    // Fails also when one of the four pairs no longer turns up in forty seeds.
    EXPECT_EQ(seen, allowed);
}

// A touch swaps the poles even without an index, but must not create one. The 0.3 s that follow
// stay inside the 0.5 s delay, so the flag still has no target and keeps its height.
TEST(CourseCheckpointTest, ATouchBeforeTheFirstPlacementOnlySwitchesThePoles) {
    FlagScene s;
    s.Touch(0);
    EXPECT_FALSE(s.flag[0]->pole->activeSelf());
    EXPECT_TRUE(s.Waving(0));
    EXPECT_FALSE(s.flag[0]->groundIndex.has_value());
    s.Advance(0.3);
    EXPECT_FLOAT_EQ(s.flag[0]->gameObject().position().y, kOffset);
}

// A frame covers its time times 10, here 1/60 * 10 = 1/6 of what is left: a gap of 1.4 shrinks to
// about 1.17. Such steps never quite arrive, so the flag rests once it is within 0.05. The longest
// way, 4.2 up to ground 3, takes about 25 frames of the 200.
TEST(CourseCheckpointTest, GlidesTowardItsGroundATenthOfTheWayPerHundredthOfASecond) {
    FlagScene s;
    s.Place();
    core::GameObject& f = s.flag[1]->gameObject();
    const float target = s.flag[1]->cpLocationY();
    for (int i = 0; i < 200; ++i) {
        core::Vec3 before = f.position();
        s.engine.Frame(kFrame, {});
        core::Vec3 after = f.position();
        EXPECT_FLOAT_EQ(after.x, kFlagX) << "the flag keeps its x";
        EXPECT_EQ(after.z, 0);
        if (std::abs(before.y - target) > 0.05f) {
            EXPECT_NEAR(after.y, before.y + (target - before.y) * kFrame * 10, 1e-4);
        } else {
            EXPECT_EQ(after.y, before.y) << "close enough: it rests";
        }
    }
    EXPECT_NEAR(f.position().y, target, 0.05f);
}

// ---- touches ----

TEST(CourseCheckpointTest, ATouchWhileWavingIsIgnoredUntilThePoleIsBack) {
    FlagScene s;
    s.Place();
    // Starting above the other flag keeps leapfrogging out of this test: the new index is simply 2
    // plus the step.
    s.flag[0]->groundIndex = 2;
    s.flag[1]->groundIndex = 0;
    s.Touch(0);
    ASSERT_TRUE(s.Waving(0));
    EXPECT_FALSE(s.flag[0]->pole->activeSelf());
    const int moved = *s.flag[0]->groundIndex;
    EXPECT_GT(moved, 2);

    // The ignored touch at 0.5 s must not restart the wave. It ends 0.5 + 0.3 = 0.8 s after the
    // first touch: one frame earlier it still waves, and the next frame brings the pole back.
    s.Advance(0.5);
    s.Touch(0);
    EXPECT_EQ(*s.flag[0]->groundIndex, moved) << "a touch while it waves does not move it";
    s.Advance(0.3 - kFrame);
    EXPECT_TRUE(s.Waving(0)) << "waves for 0.8 s from the first touch";
    s.Advance(kFrame);
    EXPECT_FALSE(s.Waving(0));
    EXPECT_TRUE(s.flag[0]->pole->activeSelf());

    s.Touch(0);
    EXPECT_GT(*s.flag[0]->groundIndex, moved);
    EXPECT_TRUE(s.Waving(0));
    // Someone else touching does nothing.
    s.Advance(1);
    // The second that has just passed let the last wave run out, so the flag is ready for a touch
    // and an unchanged index shows that the stranger itself was turned away.
    core::GameObject& stranger = s.engine.CreateObject("boulder");
    stranger.tag = tags::kDie;
    int before = *s.flag[0]->groundIndex;
    s.flag[0]->OnTriggerEnter(stranger);
    EXPECT_EQ(*s.flag[0]->groundIndex, before);
    EXPECT_FALSE(s.Waving(0));
}

struct LeapCase {
    const char* what;
    int score;
    int mine;    // -1: the step is subtracted from `other`, so the move lands on it
    int other;   // -1: the other flag has no index yet
    int expect;  // -1: mine + step; -2: other's; -3: other's + 1; -4: the top ground
};

class CourseCheckpointLeapTest : public ::testing::TestWithParam<LeapCase> {};

TEST_P(CourseCheckpointLeapTest, AMoveLeapfrogsTheOtherFlagAndStopsAtTheTop) {
    const LeapCase c = GetParam();
    FlagScene s(11, c.score);
    s.Place();
    s.Advance(1);
    // Copied right before the touch, because the expected index depends on the very step that
    // touch will draw. Where mine is -1 the start is computed backwards: with other 6 and a step
    // of 2 the flag begins at 4.
    core::Random peek = s.engine.random();
    const int step = PeekStep(peek, c.score);
    const int other = c.other;
    const int mine = c.mine >= 0 ? c.mine : other - step;
    s.flag[0]->groundIndex = mine;
    s.flag[1]->groundIndex = other >= 0 ? std::optional<int>(other) : std::nullopt;
    s.Touch(0);
    int expect = c.expect == -1   ? mine + step
                 : c.expect == -2 ? other
                 : c.expect == -3 ? other + 1
                                  : kGrounds - 1;
    ASSERT_TRUE(s.flag[0]->groundIndex);
    EXPECT_EQ(*s.flag[0]->groundIndex, expect) << c.what << " step " << step;
    EXPECT_FLOAT_EQ(s.flag[0]->cpLocationY(), s.GroundY(expect) + kOffset);
    if (other >= 0) {
        EXPECT_EQ(*s.flag[1]->groundIndex, other) << "the other flag stays";
    }
}

// With the steps each score allows: 6 plus 2 or 3 stays above 3; 2 plus 2 or 3 is below 9 and
// becomes 10; 12 plus 2 to 4 passes the top and is held at 13; 0 plus 2 to 4 is below 13, would
// become 14, and is held at 13 too, so both flags share that ground.
INSTANTIATE_TEST_SUITE_P(CourseMoves, CourseCheckpointLeapTest,
                         ::testing::Values(LeapCase{"above the other", 5, 6, 3, -1},
                                           LeapCase{"left below the other", 5, 2, 9, -3},
                                           LeapCase{"lands on the other", 0, -1, 6, -2},
                                           LeapCase{"the other not placed", 0, 2, -1, -1},
                                           LeapCase{"past the top", 20, kGrounds - 2, 0, -4},
                                           LeapCase{"pushed past the top", 20, 0, kGrounds - 1,
                                                    -4}));

// Both lo and hi are steps that must occur, unlike the upper bound given to RandomInt.
struct StepCase {
    int score;
    int lo, hi;
};

class CourseCheckpointStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(CourseCheckpointStepTest, TheStepGrowsWithTheScore) {
    const StepCase c = GetParam();
    FlagScene s(5, c.score);
    s.Place();
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        // From index 0 and with no other flag placed, neither the leapfrog nor the top can alter
        // the move, so the new index is the step itself. Switching the waving pole off by hand
        // saves waiting out the wave, during which a touch is ignored.
        s.flag[0]->groundIndex = 0;
        s.flag[1]->groundIndex.reset();
        s.flag[0]->poleWithAnimation->SetActive(false);
        core::Random peek = s.engine.random();
        int expected = PeekStep(peek, c.score);
        s.Touch(0);
        EXPECT_EQ(*s.flag[0]->groundIndex, expected);
        seen.insert(*s.flag[0]->groundIndex);
    }
    std::set<int> all;
    for (int v = c.lo; v <= c.hi; ++v) all.insert(v);
    EXPECT_EQ(seen, all);
}

// The scores sit on both sides of each change, 0 and 1, then 9 and 10; 100 checks that the last
// range still holds far above 10.
INSTANTIATE_TEST_SUITE_P(CourseScores, CourseCheckpointStepTest,
                         ::testing::Values(StepCase{0, 1, 2}, StepCase{1, 2, 3}, StepCase{9, 2, 3},
                                           StepCase{10, 2, 4}, StepCase{100, 2, 4}));

// ---- what a move asks for ----

class CourseCheckpointAskTest : public ::testing::TestWithParam<int> {};

// The moved flag ends right above the other (gap 1): its own ground is the spike target.
TEST_P(CourseCheckpointAskTest, SpikesFrom101PointsFirstThenPerfectLines) {
    const int score = GetParam();
    // Narration 4 lets perfect lines appear; with the default 0 the first placement test finds
    // none.
    FlagScene s(9, score, 4);
    s.Place();
    s.Advance(1);
    s.Clear();
    // From 2 a step of at most 4 reaches 6, still below 9, so the flag goes to 10 whatever is
    // drawn.
    s.flag[0]->groundIndex = 2;
    s.flag[1]->groundIndex = 9;
    core::Random peek = s.engine.random();
    // Replays the touch's draws in order: the step, the spike slot if the score calls for spikes,
    // then the x of the line. A dropped or swapped draw would give another lineX, which is how the
    // order is pinned down.
    PeekStep(peek, score);
    if (score >= 101) peek.RandomInt(0, 3);  // the spike manager's slot draw for a gap of 1
    const float lineX = peek.RandomFloat(-1.6f, 1.6f);
    s.Touch(0);
    ASSERT_EQ(*s.flag[0]->groundIndex, 10);
    EXPECT_EQ(s.SpikedCount(), score >= 101 ? 1 : 0);
    EXPECT_EQ(s.Spiked(10), score >= 101);
    EXPECT_EQ(s.LineCount(), 1);
    ASSERT_TRUE(s.Line(10).activeSelf());
    EXPECT_FLOAT_EQ(s.Line(10).position().x, lineX) << "the lines' draw comes after the spikes'";
}

INSTANTIATE_TEST_SUITE_P(CourseScores, CourseCheckpointAskTest, ::testing::Values(100, 101, 150));

// The zap sets both indices to the same ground and re-aims both flags: no lines, no spikes.
TEST(CourseCheckpointTest, SetCPLocationReAimsWithoutPlacingAnything) {
    // This score and narration would allow both spikes and lines on an ordinary move, so finding
    // none is down to SetCPLocation.
    FlagScene s(4, 200, 4);
    s.Place();
    s.Clear();
    for (Checkpoint* f : s.flag) f->groundIndex = 7;
    core::Random before = s.engine.random();
    s.flag[0]->SetCPLocation();
    s.flag[1]->SetCPLocation();
    // A draw made since the copy would leave the engine's generator ahead of it, and the next
    // numbers would differ.
    EXPECT_EQ(before.Next(), s.engine.random().Next()) << "nothing was drawn";
    for (Checkpoint* f : s.flag) EXPECT_FLOAT_EQ(f->cpLocationY(), s.GroundY(7) + kOffset);
    EXPECT_EQ(s.LineCount(), 0);
    EXPECT_EQ(s.SpikedCount(), 0);
    s.Advance(2);
    for (Checkpoint* f : s.flag) EXPECT_NEAR(f->gameObject().position().y, s.GroundY(7) + 1, 0.05);
}

// ---- the scene data ----

TEST(CourseCheckpointTest, TheSceneFlagsStandEachSideAndWaveWhenThePlayerRunsIntoThem) {
    const scenes::GameData& data = run::fixture::SharedGameData();
    const scenes::CourseTuning& tuning = data.tuning.course;
    fixture::CourseScene scene(2);
    core::Engine& engine = scene.engine;
    scenes::CheckpointParts parts;
    core::GameObject* player = nullptr;
    scene.Load({}, [&](core::Engine& e) {
        // Keeps the flags where they were built: the test runs 32 frames, a little over half a
        // second, so no first placement carries them away from the player.
        scene.spawner->delayStart = 5;
        for (int i = 0; i < 8; ++i)
            scene.Stack(fixture::StandInNormalGround(e, 2 + kRise * static_cast<float>(i)));
        parts = scenes::BuildCheckpoints(e, data, scene.manager, scene.spawner);
        core::GameObject& p = e.CreateObject("player");
        p.tag = tags::kPlayer;
        p.SetLocalPosition({0, 2 + course::kWalkHeight, 0});
        core::Collider::Box(p, {.size = {0.46f, 0.52f}, .offset = {0, -0.12f}, .moving = true});
        player = &p;
    });

    ASSERT_TRUE(parts.checkpoint1 && parts.checkpoint2 && parts.spikeManager &&
                parts.perfectLineSpawner);
    Checkpoint* flags[2] = {parts.checkpoint1.get(), parts.checkpoint2.get()};
    for (int i = 0; i < 2; ++i) {
        core::Vec3 p = flags[i]->gameObject().position();
        EXPECT_FLOAT_EQ(p.x, i == 0 ? -tuning.flagX : tuning.flagX);
        EXPECT_FLOAT_EQ(p.y, 2 + tuning.flagOffsetFromGround) << "on the first normal ground";
        EXPECT_EQ(flags[i]->otherCPoint.get(), flags[1 - i]);
        EXPECT_FLOAT_EQ(flags[i]->offsetFromGroundLvl, tuning.flagOffsetFromGround);
        EXPECT_EQ(flags[i]->spikeManager, parts.spikeManager);
        EXPECT_EQ(flags[i]->perfectLineSpawner, parts.perfectLineSpawner);
        EXPECT_TRUE(flags[i]->pole->activeSelf());
        EXPECT_FALSE(flags[i]->poleWithAnimation->activeSelf());
    }
    const core::Vec3 sizes[] = {parts.spikeManager->spikeSize1, parts.spikeManager->spikeSize2,
                                parts.spikeManager->spikeSize3, parts.spikeManager->spikeSize4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sizes[i], (core::Vec3{tuning.spikeScales[i], tuning.spikeScales[i], 1}));

    // Walk right into the right-hand flag.
    engine.Frame(kFrame, {});
    EXPECT_FALSE(flags[1]->poleWithAnimation->activeSelf());
    core::Vec3 at = player->position();
    // The player is set down at the right-hand flag at an unchanged height, and the contact comes
    // from the next frame's physics rather than a direct call. The left-hand flag must not react.
    player->SetPosition({tuning.flagX, at.y, 0});
    engine.Frame(kFrame, {});
    EXPECT_TRUE(flags[1]->poleWithAnimation->activeSelf());
    EXPECT_FALSE(flags[1]->pole->activeSelf());
    EXPECT_FALSE(flags[0]->poleWithAnimation->activeSelf());
    auto* wave = flags[1]->poleWithAnimation->Get<core::Animator>();
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->currentState(), "Wave");
    auto* cloth = flags[1]->poleWithAnimation->child(0)->Get<core::SpriteRenderer>();
    ASSERT_NE(cloth, nullptr);
    // Counts the distinct meshes the cloth shows. Thirty frames are 0.5 s, inside the 0.8 s wave,
    // and a cloth that merely switched between two meshes would still fail.
    std::set<const core::Mesh*> poses;
    for (int i = 0; i < 30; ++i) {
        engine.Frame(kFrame, {});
        poses.insert(cloth->image.get());
    }
    EXPECT_GT(poses.size(), 2u) << "the pennant ripples";
}

}  // namespace
}  // namespace course
