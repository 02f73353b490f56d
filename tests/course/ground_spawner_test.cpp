#include "course/ground_spawner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "course/boulder.hpp"
#include "course/ground.hpp"
#include "course/tags.hpp"
#include "run/manager_game.hpp"
#include "tests/course/course_fixture.hpp"

namespace course {
namespace {

// ---- a hand-built hill: small stand-in templates whose root names say what each piece is,
// and a manager that is only there for its score ----

using fixture::kFrame;
using fixture::kRise;
const std::array<std::string, 6> kHazards = {"spikeGround",         "spikeGroundHard",
                                             "movingSpike",         "shakingSpikeGround",
                                             "shakingSpikeGround2", "crazySpikeGround"};

core::Template Bare(const std::string& name) {
    return {name, [](core::GameObject&) {}};
}

// A step with a plant and three coins under a "coins" holder, all off until placed.
core::Template NormalGround() {
    return {"normalGround", [](core::GameObject& root) {
                core::Engine& e = root.engine();
                auto& ground = root.Add<Ground>();
                core::GameObject& plant = e.CreateObject("plant", &root);
                plant.SetActive(false);
                core::GameObject& coins = e.CreateObject("coins", &root);
                coins.SetLocalPosition({0, 1.32f, 0});
                core::Ref<core::GameObject> coin[3];
                for (int i = 0; i < 3; ++i) {
                    core::GameObject& c = e.CreateObject("coin", &coins);
                    c.tag = tags::kCoin;
                    coin[i] = &c;
                }
                coins.SetActive(false);
                ground.plant = &plant;
                ground.coins = &coins;
                ground.coin1 = coin[0];
                ground.coin2 = coin[1];
                ground.coin3 = coin[2];
            }};
}

// A closed step: caps and a perfect line under its first child.
core::Template ClosedGround() {
    return {"closedGround",
            [](core::GameObject& root) {
                core::Engine& e = root.engine();
                core::GameObject& top = e.CreateObject("top", &root);
                e.CreateObject("capLeft", &top);
                e.CreateObject("capRight", &top);
                e.CreateObject("perfectLine", &top).SetActive(false);
            },
            false};
}

class SpawnerScene : public fixture::CourseScene {
  public:
    explicit SpawnerScene(uint64_t seed, int score = 0) : CourseScene(seed) {
        Load({.score = score, .spawnerRuns = true}, [this](core::Engine& e) {
            spawner->normalGround = NormalGround();
            spawner->closedGround = ClosedGround();
            for (const std::string& name : kHazards) spawner->hazardGrounds.push_back(Bare(name));
            spawner->groundWithSign = Bare("groundWithSign");
            core::Ref<GroundSpawner> self(spawner);
            spawner->boulderToSpawn = {
                "boulder", [self](core::GameObject& root) { root.Add<Boulder>().ground = self; }};
            for (int i = 0; i < 3; ++i) {
                Stack(e.Instantiate(spawner->normalGround, {0, kRise * static_cast<float>(i),
                                                            0.1f * static_cast<float>(i)}));
            }
        });
    }

    // The start-up spawns five steps, 0.1 s apart.
    void FinishInitialSpawn() { Advance(0.4); }

    // One spawn; the names of the pieces it placed.
    std::vector<std::string> Spawn() {
        size_t before = spawner->grounds.size();
        spawner->SpawnGround();
        std::vector<std::string> names;
        for (size_t i = before; i < spawner->grounds.size(); ++i)
            names.push_back(spawner->grounds[i]->name);
        return names;
    }
};

// ---- tests ----

std::set<int> Range(int lo, int hi) {
    std::set<int> r;
    for (int v = lo; v <= hi; ++v) r.insert(v);
    return r;
}

bool IsHazard(const std::string& name) {
    return std::find(kHazards.begin(), kHazards.end(), name) != kHazards.end();
}

struct Challenge {
    bool sign = false;
    int plainSteps = 0;
    std::string hazard;
};

// Reads the pieces of one challenge: closed, the plain steps, the hazard, closed, normal; or the
// signposted boulder stretch.
::testing::AssertionResult ReadChallenge(const std::vector<std::string>& names, Challenge& out) {
    static const std::vector<std::string> kSignStretch = {"closedGround", "groundWithSign",
                                                          "closedGround", "closedGround",
                                                          "closedGround", "normalGround"};
    out = {};
    if (names == kSignStretch) {
        out.sign = true;
        return ::testing::AssertionSuccess();
    }
    size_t i = 1;
    while (i < names.size() && names[i] == "normalGround") ++i;
    out.plainSteps = static_cast<int>(i) - 1;
    if (names.size() >= 4 && names[0] == "closedGround" && i + 3 == names.size() &&
        IsHazard(names[i]) && names[i + 1] == "closedGround" && names[i + 2] == "normalGround") {
        out.hazard = names[i];
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure() << "not a challenge:";
    for (const auto& n : names) failure << " " << n;
    return failure;
}

class CourseSpawnerTest : public ::testing::Test {};

TEST_F(CourseSpawnerTest, TheFirstTenSpawnsArePlainStepsAndTheEleventhAChallenge) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SpawnerScene scene(seed);
        auto& grounds = scene.spawner->grounds;
        EXPECT_EQ(grounds.size(), 4u) << "the start-up's first spawn is at once";
        scene.FinishInitialSpawn();
        ASSERT_EQ(grounds.size(), 8u);
        for (size_t i = 0; i < grounds.size(); ++i) EXPECT_EQ(grounds[i]->name, "normalGround");
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(scene.Spawn(), std::vector<std::string>{"normalGround"}) << "seed " << seed;
        EXPECT_EQ(scene.spawner->challengeCountDown(), 0);
        Challenge challenge;
        EXPECT_TRUE(ReadChallenge(scene.Spawn(), challenge)) << "seed " << seed;
    }
}

struct LayoutCase {
    int score;
    int minSteps, maxSteps;  // plain steps before the hazard
    int minGap, maxGap;      // plain spawns between two challenges
};

class CourseSpawnerLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CourseSpawnerLayoutTest, ChallengesGrowWithTheScoreAndSkipTheSpawnsTheyCover) {
    const LayoutCase c = GetParam();
    std::set<int> steps, gaps;
    std::set<std::string> hazards;
    int signs = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        SpawnerScene scene(seed, c.score);
        scene.FinishInitialSpawn();
        int skips = 0, plainRun = 0;
        bool first = true;
        for (int call = 0; call < 150; ++call) {
            std::vector<std::string> names = scene.Spawn();
            if (skips > 0) {
                EXPECT_TRUE(names.empty()) << "seed " << seed << " call " << call;
                --skips;
                continue;
            }
            ASSERT_FALSE(names.empty()) << "seed " << seed << " call " << call;
            if (names.size() == 1) {
                EXPECT_EQ(names[0], "normalGround");
                ++plainRun;
                continue;
            }
            Challenge ch;
            ASSERT_TRUE(ReadChallenge(names, ch)) << "seed " << seed << " call " << call;
            if (!first) gaps.insert(plainRun);
            first = false;
            plainRun = 0;
            if (ch.sign) {
                ++signs;
                skips = 5;
            } else {
                steps.insert(ch.plainSteps);
                hazards.insert(ch.hazard);
                skips = ch.plainSteps + 3;
            }
        }
    }
    EXPECT_EQ(steps, Range(c.minSteps, c.maxSteps));
    EXPECT_EQ(gaps, Range(c.minGap, c.maxGap));
    EXPECT_EQ(hazards.size(), kHazards.size());
    EXPECT_GT(signs, 0);
}

INSTANTIATE_TEST_SUITE_P(CourseScores, CourseSpawnerLayoutTest,
                         ::testing::Values(LayoutCase{0, 0, 0, 2, 5}, LayoutCase{24, 0, 0, 2, 5},
                                           LayoutCase{25, 1, 1, 2, 5}, LayoutCase{39, 1, 1, 2, 5},
                                           LayoutCase{40, 1, 1, 1, 2}, LayoutCase{59, 1, 1, 1, 2},
                                           LayoutCase{60, 2, 2, 1, 2}, LayoutCase{99, 2, 2, 1, 2},
                                           LayoutCase{100, 2, 3, 1, 2},
                                           LayoutCase{150, 2, 3, 1, 2}));

struct CoinCase {
    int score;
    bool centred;
};

class CourseSpawnerCoinTest : public ::testing::TestWithParam<CoinCase> {};

TEST_P(CourseSpawnerCoinTest, CoinsStayCentredUntilFivePointsThenSpreadOverTheStep) {
    const CoinCase c = GetParam();
    int shown = 0;
    bool offCentre = false;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SpawnerScene scene(seed, c.score);
        scene.FinishInitialSpawn();
        for (int call = 0; call < 80; ++call) {
            size_t before = scene.spawner->grounds.size();
            if (scene.Spawn().size() != 1) continue;
            Ground& ground = *scene.spawner->grounds[before]->Get<Ground>();
            if (!ground.coins->activeSelf()) continue;
            ++shown;
            for (const auto& coin : {ground.coin1, ground.coin2, ground.coin3})
                EXPECT_TRUE(coin->activeSelf());
            float x = ground.coins->position().x;
            if (c.centred) {
                EXPECT_EQ(x, 0.0f);
            } else {
                EXPECT_GE(x, -1.6f);
                EXPECT_LE(x, 1.6f);
                offCentre = offCentre || std::abs(x) > 0.01f;
            }
        }
    }
    EXPECT_GT(shown, 10);
    EXPECT_EQ(offCentre, !c.centred);
}

INSTANTIATE_TEST_SUITE_P(CourseScores, CourseSpawnerCoinTest,
                         ::testing::Values(CoinCase{0, true}, CoinCase{4, true}, CoinCase{5, false},
                                           CoinCase{40, false}));

// About one plain step in three carries coins.
TEST(CourseSpawnerCoinShare, AboutOnePlainStepInThreeCarriesCoins) {
    int plain = 0, withCoins = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SpawnerScene scene(seed, 40);
        scene.FinishInitialSpawn();
        for (int call = 0; call < 80; ++call) {
            size_t before = scene.spawner->grounds.size();
            if (scene.Spawn().size() != 1) continue;
            ++plain;
            if (scene.spawner->grounds[before]->Get<Ground>()->coins->activeSelf()) ++withCoins;
        }
    }
    ASSERT_GT(plain, 300);
    const double share = static_cast<double>(withCoins) / plain;
    EXPECT_GT(share, 0.27) << withCoins << " of " << plain;
    EXPECT_LT(share, 0.40) << withCoins << " of " << plain;
}

TEST_F(CourseSpawnerTest, TheTenPooledStepsComeFirstThenFreshClones) {
    SpawnerScene scene(3);
    scene.FinishInitialSpawn();
    for (int i = 0; i < 5; ++i) scene.Spawn();
    auto& grounds = scene.spawner->grounds;
    auto& pool = scene.spawner->inactiveGrounds;
    ASSERT_EQ(pool.size(), 10u);
    std::set<core::GameObject*> pooled, placed;
    for (const auto& g : pool) pooled.insert(g.get());
    for (size_t i = 3; i < grounds.size(); ++i) placed.insert(grounds[i].get());
    EXPECT_EQ(placed, pooled);
    for (const auto& g : pool) EXPECT_TRUE(g->activeSelf());

    Challenge ch;
    ASSERT_TRUE(ReadChallenge(scene.Spawn(), ch));
    core::GameObject* fresh = grounds.back().get();
    EXPECT_EQ(fresh->name, "normalGround");
    EXPECT_TRUE(fresh->activeSelf());
    EXPECT_EQ(pooled.count(fresh), 0u);
    EXPECT_EQ(pool.size(), 10u);
}

TEST_F(CourseSpawnerTest, PiecesStackOneRiseApartInDepthOrderEndingOnACheckpoint) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        SpawnerScene scene(seed);
        scene.FinishInitialSpawn();
        auto& grounds = scene.spawner->grounds;
        for (int call = 0; call < 300; ++call) {
            scene.manager->score = call / 2;
            if (scene.Spawn().empty()) continue;
            ASSERT_TRUE(scene.spawner->checkPointGrounds.back() == grounds.back())
                << "seed " << seed << " call " << call;
        }
        for (size_t i = 0; i < grounds.size(); ++i) {
            core::Vec3 p = grounds[i]->position();
            EXPECT_FLOAT_EQ(p.z, 0.1f * static_cast<float>(i)) << i;
            if (i == 0) continue;
            EXPECT_NEAR(p.y - grounds[i - 1]->position().y, kRise, 1e-3) << i;
        }
    }
}

struct BoulderCase {
    int score;
    std::vector<double> drops;  // seconds after the signposted stretch is placed
};

class CourseSpawnerBoulderTest : public ::testing::TestWithParam<BoulderCase> {};

TEST_P(CourseSpawnerBoulderTest, BouldersDropOnTheirScheduleFromTheTopStep) {
    const BoulderCase c = GetParam();
    SpawnerScene scene(1, c.score);
    scene.FinishInitialSpawn();
    bool sign = false;
    for (int call = 0; call < 300 && !sign; ++call) {
        std::vector<std::string> names = scene.Spawn();
        sign = std::find(names.begin(), names.end(), "groundWithSign") != names.end();
    }
    ASSERT_TRUE(sign);
    auto& grounds = scene.spawner->grounds;
    const double start = scene.engine.clock().time;
    std::vector<double> drops;
    size_t count = 0;
    for (int frame = 0; frame < 12 * 60; ++frame) {
        scene.engine.Frame(kFrame, {});
        std::vector<Boulder*> boulders = scene.engine.FindAll<Boulder>();
        if (boulders.size() == count) continue;
        ASSERT_EQ(boulders.size(), count + 1);
        count = boulders.size();
        drops.push_back(scene.engine.clock().time - start);
        Boulder& b = *boulders.back();
        EXPECT_FLOAT_EQ(b.gameObject().position().y, grounds.back()->position().y);
        EXPECT_EQ(b.groundIndex, static_cast<int>(grounds.size()) - 1);
        EXPECT_LE(std::abs(b.gameObject().position().x), 1.7f);
    }
    ASSERT_EQ(drops.size(), c.drops.size());
    for (size_t i = 0; i < drops.size(); ++i) EXPECT_NEAR(drops[i], c.drops[i], 1e-4) << i;
}

INSTANTIATE_TEST_SUITE_P(CourseScores, CourseSpawnerBoulderTest,
                         ::testing::Values(BoulderCase{0, {3}}, BoulderCase{19, {3}},
                                           BoulderCase{20, {3, 6}}, BoulderCase{39, {3, 6}},
                                           BoulderCase{40, {2, 4}}, BoulderCase{60, {2, 4}},
                                           BoulderCase{61, {2, 4, 8.5}}));

}  // namespace
}  // namespace course
