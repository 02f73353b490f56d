/*
 * Checks what SpikeManager's SetSpike does after a flag moves: which ground gets spikes, which of
 * its three slots are switched on and how large they are. SpikeScene builds a column from a
 * string, connects a SpikeManager to the fixture's spawner and manager, and adds a flag. The tests
 * place spikes through Set and read the outcome back with Spiked and Slots. The slots are drawn at
 * random, so the slot test predicts them from a copy of the engine's generator taken just before
 * the call.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/spike_manager.hpp"
#include "run/manager_game.hpp"
#include "tests/course/course_fixture.hpp"

namespace course {
namespace {

using fixture::kRise;
// The four scales differ from one another, so comparing a slot's scale with an entry here tells
// which size was chosen.
const core::Vec3 kSizes[4] = {{0.8f, 0.8f, 1}, {0.9f, 0.9f, 1}, {1, 1, 1}, {1.1f, 1.1f, 1}};

// A column described by letters from the bottom: 'N' a normal ground (a checkpoint ground with
// a spike holder of three slots as child 1), 'H' a hazard or closed piece (only in `grounds`).
class SpikeScene : public fixture::CourseScene {
  public:
    explicit SpikeScene(const std::string& column, int score, uint64_t seed = 6)
        : CourseScene(seed) {
        Load({.score = score}, [this, column](core::Engine& e) {
            // The first piece stands at 0 because `grounds` is still empty then and back() needs
            // an element. Later pieces rely on Stack having added the previous one to `grounds`.
            for (size_t i = 0; i < column.size(); ++i) {
                // Built as the spawner builds: each piece one float step above the last.
                const float y = i == 0 ? 0 : spawner->grounds.back()->position().y + kRise;
                const float z = 0.1f * static_cast<float>(i);
                if (column[i] == 'N') {
                    Stack(fixture::StandInNormalGround(e, y, z));
                } else {
                    core::GameObject& piece = e.CreateObject("hazard");
                    piece.SetLocalPosition({0, y, z});
                    Stack(piece, false);
                }
            }
            spikes = &e.CreateObject("spikeManager").Add<SpikeManager>();
            spikes->groundSpawner = spawner;
            spikes->gameMan = manager;
            spikes->spikeSize1 = kSizes[0];
            spikes->spikeSize2 = kSizes[1];
            spikes->spikeSize3 = kSizes[2];
            spikes->spikeSize4 = kSizes[3];
            flag = &e.CreateObject("checkpoint");
        });
    }

    // The index counts checkpoint grounds, not pieces of the column: in "NNNHNNNN" index 3 is the
    // piece at position 4. It must be in range, as operator[] does not check.
    core::GameObject& Holder(int index) {
        return *course::SpikeHolderOf(*spawner->checkPointGrounds[index]);
    }
    // The checkpoint grounds whose spike holder is on.
    std::vector<int> Spiked() {
        // Indices come out in rising order, so a test can compare the whole vector, and a ground
        // spiked by mistake fails it just as a missing one does.
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(spawner->checkPointGrounds.size()); ++i)
            if (Holder(i).activeSelf()) out.push_back(i);
        return out;
    }
    // Reads the slots without asking whether the holder is on, so an empty set means that no slot
    // was switched on, not merely that the holder hides them.
    std::set<int> Slots(int index) {
        std::set<int> out;
        for (int k = 0; k < 3; ++k)
            if (Holder(index).child(k)->activeSelf()) out.insert(k);
        return out;
    }
    void Reset(int index) {
        Holder(index).SetActive(false);
        for (int k = 0; k < 3; ++k) Holder(index).child(k)->SetActive(false);
    }
    void Set(int cp1, int cp2, float flagX) {
        // The flag moves before the call because its x decides the side slot; the other way round
        // the call would see the previous position.
        flag->SetPosition({flagX, 0, 0});
        spikes->SetSpike(cp1, cp2, *flag);
    }

    // These initialisers run before the constructor's body, so the pointers set while the scene
    // loads are kept.
    SpikeManager* spikes = nullptr;
    core::GameObject* flag = nullptr;
};

// Ten grounds keep the indices used with flag 6 in range: a gap of 5 puts the other flag on 1 and
// a gap of -2 puts it on 8.
const std::string kAllNormal = "NNNNNNNNNN";

// ---- which ground ----

struct TargetCase {
    // First checkpoint index minus the second, as handed to SetSpike; zero and negative gaps place
    // nothing.
    int gap;
    int score;
    int target;  // checkpoint-ground index given spikes, -1 for none; the moved flag is on 6
};

class CourseSpikeTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(CourseSpikeTargetTest, TheGapBetweenTheFlagsPicksTheGround) {
    const TargetCase c = GetParam();
    SpikeScene s(kAllNormal, c.score);
    s.Set(6, 6 - c.gap, 1.75f);
    std::vector<int> expected;
    if (c.target >= 0) expected.push_back(c.target);
    EXPECT_EQ(s.Spiked(), expected) << "gap " << c.gap << " score " << c.score;
    // A target of -1 would index outside the checkpoint grounds, so the slots are read only when a
    // ground is expected.
    if (c.target >= 0) {
        EXPECT_FALSE(s.Slots(c.target).empty());
    }
}

// A gap of 1 takes the flag's own ground, 6; gaps of 2 to 4 take the one below, 5. The scores sit
// on both sides of two limits: 17 places nothing and 18 does, while a gap of 4 places nothing at
// 30 and does at 31.
INSTANTIATE_TEST_SUITE_P(CourseGaps, CourseSpikeTargetTest,
                         ::testing::Values(TargetCase{0, 120, -1}, TargetCase{-2, 120, -1},
                                           TargetCase{1, 120, 6}, TargetCase{2, 120, 5},
                                           TargetCase{3, 120, 5}, TargetCase{4, 30, -1},
                                           TargetCase{4, 31, 5}, TargetCase{5, 120, -1},
                                           TargetCase{1, 18, 6}, TargetCase{1, 17, -1}));

TEST(CourseSpikeTest, NoSpikesWhenTheGroundBelowTheTargetHasSomeAlready) {
    for (int gap : {1, 2}) {
        SpikeScene s(kAllNormal, 120);
        const int target = gap == 1 ? 6 : 5;
        // Only the holder is switched on, with its slots left off, so the holder alone is enough
        // to block the ground above.
        s.Holder(target - 1).SetActive(true);
        s.Set(6, 6 - gap, 1.75f);
        EXPECT_EQ(s.Spiked(), std::vector<int>{target - 1}) << "gap " << gap;
        EXPECT_TRUE(s.Slots(target).empty());
    }
}

struct ColumnCase {
    const char* column;
    int cp1, cp2;
    int target;  // -1: none
};

class CourseSpikeColumnTest : public ::testing::TestWithParam<ColumnCase> {};

// Checkpoint grounds 2 and 3 have other pieces between them in the column.
TEST_P(CourseSpikeColumnTest, OnlyConsecutivePiecesOfTheColumnTakeSpikes) {
    const ColumnCase c = GetParam();
    SpikeScene s(c.column, 120);
    s.Set(c.cp1, c.cp2, -1.75f);
    std::vector<int> expected;
    if (c.target >= 0) expected.push_back(c.target);
    EXPECT_EQ(s.Spiked(), expected) << c.column << " " << c.cp1 << "/" << c.cp2;
}

// In "NNNHNNNN" the hazard lies right under checkpoint ground 3. Pairs 3/2 and 4/2 both aim at
// ground 3 and place nothing, while 4/3 and 5/3 aim at ground 4, which has ground 3 directly
// beneath it.
INSTANTIATE_TEST_SUITE_P(CourseColumns, CourseSpikeColumnTest,
                         ::testing::Values(ColumnCase{"NNNHNNNN", 3, 2, -1},
                                           ColumnCase{"NNNHNNNN", 4, 2, -1},
                                           ColumnCase{"NNNHHNNNN", 3, 2, -1},
                                           ColumnCase{"NNNHNNNN", 4, 3, 4},
                                           ColumnCase{"NNNHNNNN", 5, 3, 4},
                                           // One float step above the last, ground 4 stands
                                           // a rounding more than 1.4 above ground 3.
                                           ColumnCase{"NNNNNNNN", 4, 3, 4}));

// ---- which slots ----

// Slots 0 and 2 pair up; the single side slot `s` lies away from the flag that moved.
std::set<int> ExpectedSlots(core::Random& r, int gap, float flagX) {
    const int s = flagX >= 0 ? 0 : 2;
    // The draws must match the manager's in number, order and bounds, or the prediction drifts. A
    // gap of 1 takes one draw; larger gaps take a second one when the first is not 0.
    if (gap == 1) return r.RandomInt(0, 3) == 0 ? std::set<int>{1} : std::set<int>{1, s};
    if (r.RandomInt(0, 2) == 0) return {0, 2};
    return r.RandomInt(0, 2) == 0 ? std::set<int>{1} : std::set<int>{1, s};
}

struct SlotCase {
    int gap;
    float flagX;
};

class CourseSpikeSlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(CourseSpikeSlotTest, TheFlagsSidePicksTheSlots) {
    const SlotCase c = GetParam();
    SpikeScene s(kAllNormal, 120);
    const int target = c.gap == 1 ? 6 : 5;
    std::map<std::set<int>, int> seen;
    for (int i = 0; i < 80; ++i) {
        // Clears the previous round, so the slots read below come from this call alone.
        s.Reset(target);
        // A copy, so drawing from it leaves the engine's generator where it was and SetSpike then
        // gets the same numbers.
        core::Random peek = s.engine.random();
        std::set<int> expected = ExpectedSlots(peek, c.gap, c.flagX);
        s.Set(6, 6 - c.gap, c.flagX);
        ASSERT_EQ(s.Slots(target), expected) << "draw " << i;
        ++seen[expected];
    }
    const int side = c.flagX >= 0 ? 0 : 2;
    // Only the keys matter here. The loop below proves that each listed shape was drawn, and the
    // size check that no other shape was.
    std::map<std::set<int>, int> shapes;
    if (c.gap == 1)
        shapes = {{{1}, 0}, {{1, side}, 0}};
    else
        shapes = {{{0, 2}, 0}, {{1}, 0}, {{1, side}, 0}};
    for (auto& [slots, n] : shapes) EXPECT_GT(seen[slots], 0) << "never drawn";
    EXPECT_EQ(seen.size(), shapes.size());
}

INSTANTIATE_TEST_SUITE_P(CourseSides, CourseSpikeSlotTest,
                         ::testing::Values(SlotCase{1, 1.75f}, SlotCase{1, 0.0f},
                                           SlotCase{1, -1.75f}, SlotCase{3, 1.75f},
                                           SlotCase{3, -1.75f}));

// ---- how large ----

struct SizeCase {
    int score;
    int size;  // 0..3: spikeSize1..4
};

class CourseSpikeSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CourseSpikeSizeTest, TheScoreSizesTheSpikes) {
    const SizeCase c = GetParam();
    SpikeScene s(kAllNormal, c.score);
    s.Set(6, 5, 1.75f);
    EXPECT_EQ(s.spikes->spikeSize, kSizes[c.size]) << "chosen even when none are placed";
    // Below 18 the size is still chosen but nothing is placed, so there are no slots to measure.
    if (c.score < 18) {
        EXPECT_TRUE(s.Spiked().empty());
        return;
    }
    ASSERT_FALSE(s.Slots(6).empty());
    for (int k : s.Slots(6)) EXPECT_EQ(s.Holder(6).child(k)->localScale(), kSizes[c.size]);
}

// Each limit is tested from both sides: 29 and 30, 44 and 45, 59 and 60. A score equal to the
// limit already takes the larger size.
INSTANTIATE_TEST_SUITE_P(CourseScores, CourseSpikeSizeTest,
                         ::testing::Values(SizeCase{5, 0}, SizeCase{18, 0}, SizeCase{29, 0},
                                           SizeCase{30, 1}, SizeCase{44, 1}, SizeCase{45, 2},
                                           SizeCase{59, 2}, SizeCase{60, 3}, SizeCase{150, 3}));

TEST(CourseSpikeTest, PlacedSpikesStayWhenMoreArePlacedHigherUp) {
    SpikeScene s(kAllNormal, 120);
    s.Set(3, 2, 1.75f);
    std::set<int> low = s.Slots(3);
    // The flag is on the other side this time, so a call that also touched ground 3 could switch
    // on a different side slot there. Ground 5 has no spikes, so ground 6 is free to take some.
    s.Set(6, 5, -1.75f);
    EXPECT_EQ(s.Spiked(), (std::vector<int>{3, 6}));
    EXPECT_EQ(s.Slots(3), low);
}

}  // namespace
}  // namespace course
