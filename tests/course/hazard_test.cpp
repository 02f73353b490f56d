#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/audio.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "course/crazy_spinning_spike.hpp"
#include "course/moving_spike.hpp"
#include "course/pattern_spike.hpp"
#include "course/shaking_moving_spike.hpp"
#include "course/shaking_moving_spike2.hpp"
#include "course/spike_audio.hpp"
#include "course/spin.hpp"
#include "course/tags.hpp"
#include "scenes/hazard_parts.hpp"
#include "tests/core/recording_audio_backend.hpp"
#include "tests/run/run_fixture.hpp"

namespace course {
namespace {

constexpr float kFrame = 1.0f / 60;

core::Sound Clip(const std::string& name) {
    auto clip = std::make_shared<core::SoundClip>();
    clip->name = name;
    clip->samples.assign(100, 0.0f);
    return clip;
}

float Turned(float after, float before) {
    return std::remainder(after - before, 360.0f);
}

// An engine whose scene is whatever the test builds, and a note of every sound played.
class HazardScene : public ::testing::Test {
  protected:
    void Build(std::function<void(core::Engine&)> build, uint64_t seed = 3) {
        engine = std::make_unique<core::Engine>(store, audio, seed);
        engine->RegisterScene(0, "t", std::move(build));
        engine->LoadSceneNow(0);
    }
    void Frame(float dt = kFrame) { engine->Frame(dt, {}); }
    double Time() const { return engine->clock().time; }
    size_t Plays() const { return audio.played.size(); }

    core::MemoryStore store;
    testing_support::RecordingAudioBackend audio;
    std::unique_ptr<core::Engine> engine;
};

// ---- PatternSpike ----

struct PatternCase {
    int r, previous;
    bool hard;
    int next;
};

class PatternRuleTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternRuleTest, ADrawBecomesTheNextPattern) {
    const PatternCase c = GetParam();
    EXPECT_EQ(PatternSpike::NextPattern(c.r, c.previous, c.hard), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, PatternRuleTest,
    ::testing::Values(PatternCase{2, 0, false, 2},  // a different draw stands
                      PatternCase{0, 0, false, 1},  // the same draw moves on by one
                      PatternCase{3, 3, false, 0},  // ... wrapping past 3
                      PatternCase{0, 1, true, 0}, PatternCase{1, 1, true, 2},
                      PatternCase{2, 2, true, 0},  // 3 is not shown in hard mode
                      PatternCase{1, 0, true, 1}));

// Each of the four draws is equally likely; after pattern 1 two of them give pattern 2.
TEST(PatternRule, AfterPatternOneTheChancesAreAQuarterAHalfAndAQuarter) {
    int count[4] = {};
    for (int r = 0; r < 4; ++r) ++count[PatternSpike::NextPattern(r, 1, false)];
    EXPECT_EQ(count[0], 1);
    EXPECT_EQ(count[1], 0);
    EXPECT_EQ(count[2], 2);
    EXPECT_EQ(count[3], 1);
}

TEST(PatternRule, EveryPatternLeavesAGapAndStandsASpike) {
    const bool table[4][3] = {
        {false, true, true}, {false, true, false}, {true, true, false}, {true, false, true}};
    for (int p = 0; p < 4; ++p)
        for (int s = 0; s < 3; ++s) EXPECT_EQ(PatternSpike::Shows(p, s), table[p][s]) << p << s;
}

class PatternSpikeTest : public HazardScene, public ::testing::WithParamInterface<bool> {
  protected:
    void BuildPattern(bool hard, float interval) {
        Build([this, hard, interval](core::Engine& e) {
            core::GameObject& root = e.CreateObject("spikeGround");
            for (int i = 0; i < 3; ++i) {
                spikes[i] = &e.CreateObject("spike", &root);
                spikes[i]->SetActive(false);
            }
            pattern = &root.Add<PatternSpike>();
            pattern->spike1 = spikes[0];
            pattern->spike2 = spikes[1];
            pattern->spike3 = spikes[2];
            pattern->hard = hard;
            pattern->interval = interval;
            pattern->au = &root.Add<core::AudioSource>({.clip = Clip("clack")});
        });
    }
    void ExpectShown() {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(spikes[i]->activeSelf(), PatternSpike::Shows(pattern->pattern(), i))
                << "pattern " << pattern->pattern() << " spike " << i;
    }

    core::GameObject* spikes[3] = {};
    PatternSpike* pattern = nullptr;
};

TEST_P(PatternSpikeTest, ChangesEveryIntervalNeverRepeatingAndNeverThreeWhenHard) {
    const bool hard = GetParam();
    BuildPattern(hard, 0.5f);
    Frame();
    // The first pattern shows at start-up, without waiting; from pattern 0 it cannot be 0.
    ASSERT_EQ(Plays(), 1u);
    EXPECT_NE(pattern->pattern(), 0);
    ExpectShown();
    const double start = Time();
    int previous = pattern->pattern();
    std::set<int> seen{previous};
    for (int change = 1; change <= 200; ++change) {
        size_t before = Plays();
        while (Plays() == before) Frame();
        EXPECT_NEAR(Time() - start, 0.5 * change, 1e-3) << change;
        EXPECT_NE(pattern->pattern(), previous) << change;
        if (hard) {
            EXPECT_NE(pattern->pattern(), 3) << change;
        }
        ExpectShown();
        previous = pattern->pattern();
        seen.insert(previous);
    }
    EXPECT_EQ(seen.size(), hard ? 3u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Modes, PatternSpikeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Hard" : "Normal"; });

// ---- MovingSpike ----

struct SlideCase {
    float parentX, startX;  // world x of the parent, local x of the spike
    bool moveLeft;
    int firstTurnFrame;  // -1: it turns only after crossing the other limit
};

class MovingSpikeTest : public HazardScene, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(MovingSpikeTest, SlidesBetweenTheLimitsAndTurnsOnlyOnTheWayOut) {
    const SlideCase c = GetParam();
    constexpr float kSpeed = 1.6f;
    MovingSpike* spike = nullptr;
    Build([&](core::Engine& e) {
        core::GameObject& parent = e.CreateObject("movingSpikeGround");
        parent.SetLocalPosition({c.parentX, 3, 0});
        core::GameObject& o = e.CreateObject("spike", &parent);
        o.SetLocalPosition({c.startX, 1, 0});
        spike = &o.Add<MovingSpike>();
        spike->moveLeft = c.moveLeft;
        spike->speed = kSpeed;
    });
    core::GameObject& o = spike->gameObject();
    const float step = kSpeed * kFrame;
    int turns = 0;
    for (int frame = 1; frame <= 60 * 20; ++frame) {
        const float x = o.position().x;
        const bool left = spike->moveLeft;
        Frame();
        const float now = o.position().x;
        EXPECT_NEAR(now - x, left ? -step : step, 1e-4) << frame;
        EXPECT_FLOAT_EQ(o.position().y, 4);
        if (spike->moveLeft == left) continue;
        // A turn comes only beyond the limit it was heading for.
        if (left) {
            EXPECT_LT(now, -1.6f) << frame;
        } else {
            EXPECT_GT(now, 1.6f) << frame;
        }
        if (turns == 0 && c.firstTurnFrame > 0) {
            EXPECT_EQ(frame, c.firstTurnFrame);
        }
        if (turns == 0 && c.firstTurnFrame < 0) {
            EXPECT_GT(std::fabs(now - (c.parentX + c.startX)), 1.6f) << "went the whole way";
        }
        ++turns;
    }
    // 20 s at 1.6 units/s over a 3.2 span: about ten crossings.
    EXPECT_GE(turns, 9);
    EXPECT_LE(turns, 11);
}

INSTANTIATE_TEST_SUITE_P(Starts, MovingSpikeTest,
                         ::testing::Values(SlideCase{0, 0, false, -1}, SlideCase{0, 0, true, -1},
                                           SlideCase{0, 2.0f, true, -1},  // beyond, heading in
                                           SlideCase{0, 2.0f, false, 1},  // beyond, heading out
                                           SlideCase{0, -2.0f, true, 1},
                                           SlideCase{0.5f, 1.3f, false, 1}));  // world x counts

TEST_F(HazardScene, ALinkedSpinRollsTheSpikeTheWayItSlides) {
    MovingSpike* spike = nullptr;
    core::GameObject* look = nullptr;
    Build([&](core::Engine& e) {
        core::GameObject& o = e.CreateObject("spike");
        spike = &o.Add<MovingSpike>();
        spike->speed = 3;
        look = &e.CreateObject("ball", &o);
        look->Add<Spin>().movingSpike = spike;
    });
    int left = 0, right = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const bool wasLeft = spike->moveLeft;
        const float angle = look->localRotation();
        Frame();
        if (spike->moveLeft != wasLeft) continue;  // the frame of a turn
        EXPECT_FLOAT_EQ(Turned(look->localRotation(), angle), wasLeft ? 5.0f : -5.0f);
        (wasLeft ? left : right) += 1;
    }
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
}

// ---- ShakingMovingSpike and ShakingMovingSpike2 ----

template <class Shaker>
class ShakingSpikeTest : public HazardScene {
  protected:
    static constexpr float kInterval = 0.6f;
    void BuildShaker(uint64_t seed) {
        Build(
            [this](core::Engine& e) {
                core::GameObject& root = e.CreateObject("shakingSpikeGround");
                root.SetLocalPosition({0, 7, 0});
                core::GameObject& o = e.CreateObject("spike", &root);
                o.SetLocalPosition({0.9f, 1, -0.02f});
                shaker = &o.Add<Shaker>();
                shaker->interval = kInterval;
                shaker->au = &root.Add<core::AudioSource>({.clip = Clip("rattle")});
            },
            seed);
    }
    core::GameObject& spike() { return shaker->gameObject(); }
    Shaker* shaker = nullptr;
};

using Shakers = ::testing::Types<ShakingMovingSpike, ShakingMovingSpike2>;
TYPED_TEST_SUITE(ShakingSpikeTest, Shakers);

constexpr float RestReach(const ShakingMovingSpike*) {
    return 0.8f;
}
constexpr float RestReach(const ShakingMovingSpike2*) {
    return 0.6f;
}

TYPED_TEST(ShakingSpikeTest, JerksWithASoundForAFifthOfASecondThenRests) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        this->BuildShaker(seed);
        this->audio.played.clear();
        this->Frame();
        ASSERT_EQ(this->Plays(), 1u) << "the first jerk comes at start-up";
        EXPECT_TRUE(this->shaker->shake);
        const double start = this->Time();
        std::vector<float> rests, jerks;
        for (int cycle = 0; cycle < 12; ++cycle) {
            const core::Vec3 rest = this->shaker->spikePos(), jerk = this->shaker->tempSpikePos();
            EXPECT_LE(std::fabs(rest.x), RestReach(this->shaker));
            EXPECT_LE(std::fabs(jerk.x), 1.4f);
            EXPECT_FLOAT_EQ(rest.y, 1);
            EXPECT_FLOAT_EQ(jerk.z, -0.02f);
            jerks.push_back(jerk.x);
            size_t plays = this->Plays();
            while (this->shaker->shake) this->Frame();
            EXPECT_NEAR(this->Time() - start, cycle * (0.2 + this->kInterval) + 0.2, 1e-3);
            while (this->Plays() == plays) {
                EXPECT_FALSE(this->shaker->shake);
                this->Frame();
            }
            EXPECT_TRUE(this->shaker->shake);
            EXPECT_NEAR(this->Time() - start, (cycle + 1) * (0.2 + this->kInterval), 1e-3);
            EXPECT_FLOAT_EQ(this->shaker->spikePos().x, rest.x) << "the rest place stays";
        }
        EXPECT_NE(jerks[0], jerks[1]);
    }
}

TEST_F(HazardScene, TheFirstShakerEasesAFractionOfTheWayEachFrameAndSettles) {
    ShakingMovingSpike* shaker = nullptr;
    Build([&](core::Engine& e) {
        core::GameObject& o = e.CreateObject("spike");
        o.SetLocalPosition({0, 1, 0});
        shaker = &o.Add<ShakingMovingSpike>();
        shaker->interval = 1.4f;
        shaker->au = &o.Add<core::AudioSource>({.clip = Clip("rattle")});
    });
    core::GameObject& o = shaker->gameObject();
    for (int frame = 0; frame < 200; ++frame) {
        // Start runs before the first frame's motion; later, the sequence moves after it.
        const core::Vec3 before = o.localPosition();
        const bool first = frame == 0;
        const bool shake = shaker->shake;
        const core::Vec3 target = shaker->tempSpikePos(), rest = shaker->spikePos();
        Frame();
        if (first) continue;
        const float t = kFrame * 7;
        const core::Vec3 want = core::EaseToward(before, shake ? target : rest, t);
        EXPECT_NEAR(o.localPosition().x, want.x, 1e-5) << frame;
        EXPECT_FLOAT_EQ(o.localPosition().y, 1);
    }
    // 0.2 s out and then 1.4 s of rest: home, to within a hair, before the next jerk.
    while (!shaker->shake) Frame();
    size_t plays = Plays();
    while (Plays() == plays) {
        const core::Vec3 rest = shaker->spikePos();
        Frame();
        if (Plays() != plays) {
            EXPECT_NEAR(o.localPosition().x, rest.x, 1e-3);
        }
    }
}

TEST_F(HazardScene, TheSecondShakerJerksOutFastAndDriftsBackAtPointSevenUnitsASecond) {
    constexpr float kInterval = 0.6f;
    ShakingMovingSpike2* shaker = nullptr;
    Build(
        [&](core::Engine& e) {
            core::GameObject& o = e.CreateObject("spike");
            o.SetLocalPosition({0, 1, 0});
            shaker = &o.Add<ShakingMovingSpike2>();
            shaker->interval = kInterval;
            shaker->au = &o.Add<core::AudioSource>({.clip = Clip("rattle")});
        },
        11);
    core::GameObject& o = shaker->gameObject();
    Frame();
    int stillOnItsWay = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        const core::Vec3 before = o.localPosition();
        const bool shake = shaker->shake;
        const core::Vec3 target = shaker->tempSpikePos(), rest = shaker->spikePos();
        const size_t plays = Plays();
        Frame();
        if (shake) {
            const core::Vec3 want = core::EaseToward(before, target, kFrame * 14);
            EXPECT_NEAR(o.localPosition().x, want.x, 1e-5) << frame;
        } else {
            const float left = std::fabs(rest.x - before.x);
            EXPECT_NEAR(std::fabs(o.localPosition().x - before.x), std::min(left, 0.7f * kFrame),
                        1e-5)
                << frame;
            // A new jerk began at the end of this frame while the spike was still away.
            if (Plays() != plays && left > 0.7f * kFrame) ++stillOnItsWay;
        }
    }
    EXPECT_GT(stillOnItsWay, 0) << "a long jerk outlasts a short rest";
}

// ---- CrazySpinningSpike ----

TEST_F(HazardScene, TheCrazySpikeLeapsToANewPlaceEachIntervalWithASound) {
    constexpr float kInterval = 0.75f;
    CrazySpinningSpike* crazy = nullptr;
    Build([&](core::Engine& e) {
        core::GameObject& o = e.CreateObject("crazySpike");
        o.SetLocalPosition({0.4f, 1.3f, -0.02f});
        crazy = &o.Add<CrazySpinningSpike>();
        crazy->interval = kInterval;
        crazy->au = &o.Add<core::AudioSource>({.clip = Clip("whoosh")});
    });
    core::GameObject& o = crazy->gameObject();
    Frame();
    ASSERT_EQ(Plays(), 1u) << "the first leap comes at start-up";
    const double start = Time();
    std::set<float> places{crazy->spikePos().x};
    for (int jump = 1; jump <= 30; ++jump) {
        const size_t plays = Plays();
        while (Plays() == plays) {
            const core::Vec3 before = o.localPosition(), target = crazy->spikePos();
            Frame();
            if (Plays() != plays) break;
            EXPECT_NEAR(o.localPosition().x, core::EaseToward(before, target, kFrame * 8).x, 1e-5);
        }
        EXPECT_NEAR(Time() - start, kInterval * jump, 1e-3);
        const core::Vec3 target = crazy->spikePos();
        EXPECT_LE(std::fabs(target.x), 1.2f);
        EXPECT_FLOAT_EQ(target.y, 1.3f);
        EXPECT_FLOAT_EQ(target.z, -0.02f);
        places.insert(target.x);
    }
    EXPECT_EQ(places.size(), 31u) << "every leap goes somewhere new";
}

// ---- SpikeAudio ----

struct FadeCase {
    float playerY;  // the hazard stands at y = 10
    float volume;
};

class SpikeAudioTest : public HazardScene, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(SpikeAudioTest, VolumeFallsWithTheHeightDifferenceToSilenceAtFiveUnits) {
    const FadeCase c = GetParam();
    SpikeAudio* fade = nullptr;
    Build([&](core::Engine& e) {
        core::GameObject& player = e.CreateObject("player");
        player.SetLocalPosition({2, c.playerY, 0});
        core::GameObject& hazard = e.CreateObject("hazard");
        hazard.SetLocalPosition({-1, 10, 0});
        fade = &hazard.Add<SpikeAudio>();
        fade->au = &hazard.Add<core::AudioSource>({.clip = Clip("hum"), .volume = 0.3f});
        fade->player = &player;
    });
    Frame();
    EXPECT_NEAR(fade->distance, std::fabs(c.playerY - 10), 1e-5);
    EXPECT_NEAR(fade->au->volume(), c.volume, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Heights, SpikeAudioTest,
                         ::testing::Values(FadeCase{10, 1}, FadeCase{9, 0.8f},
                                           FadeCase{12.5f, 0.5f}, FadeCase{7.5f, 0.5f},
                                           FadeCase{15, 0}, FadeCase{5, 0}, FadeCase{-20, 0},
                                           FadeCase{40, 0}));

// ---- the hazard grounds of the scene data ----

// In the order the spawner draws them: that order is part of what a seed replays.
struct TemplateCase {
    const char* name;
    const char* clip;
};
const TemplateCase kHazardGrounds[] = {
    {"spikeGround", "spikeClack"},          {"spikeGroundHard", "spikeClack"},
    {"movingSpike", "spikeRoll"},           {"shakingSpikeGround", "spikeRattle"},
    {"shakingSpikeGround2", "spikeRattle"}, {"crazySpikeGround", "spikeWhoosh"}};

std::vector<core::Template> HazardGrounds(core::Ref<core::GameObject> player = {}) {
    return scenes::HazardGroundTemplates(run::fixture::SharedGameData(), scenes::MakeCourseExtras(),
                                         player);
}

TEST(HazardGroundTemplates, ListEveryKindInTheSpawnersDrawOrder) {
    const std::vector<core::Template> templates = HazardGrounds();
    ASSERT_EQ(templates.size(), std::size(kHazardGrounds));
    for (size_t i = 0; i < templates.size(); ++i)
        EXPECT_EQ(templates[i].name, kHazardGrounds[i].name);
}

void PrintTo(const TemplateCase& c, std::ostream* os) {
    *os << c.name;
}

class HazardGroundTest : public HazardScene, public ::testing::WithParamInterface<TemplateCase> {
  protected:
    // The hazard at y = 14 and the player at `playerY`.
    void BuildGround(float playerY) {
        Build([&, playerY](core::Engine& e) {
            player = &e.CreateObject("player");
            player->SetLocalPosition({0, playerY, 0});
            for (core::Template& t : HazardGrounds(player))
                if (t.name == GetParam().name) prefab = std::move(t);
            ASSERT_TRUE(prefab) << GetParam().name;
            ground = &e.Instantiate(prefab, {0, 14, 1});
        });
    }
    core::GameObject* player = nullptr;
    core::GameObject* ground = nullptr;
    core::Template prefab;
};

TEST_P(HazardGroundTest, ItsSoundFadesToSilenceFiveUnitsFromThePlayer) {
    const TemplateCase& c = GetParam();
    for (float playerY : {9.0f, 19.0f, 30.0f}) {
        audio.played.clear();
        BuildGround(playerY);
        EXPECT_EQ(ground->name, c.name);
        EXPECT_EQ(ground->tag, tags::kHillGround);
        for (int i = 0; i < 60 * 4; ++i) Frame();
        auto* au = ground->Get<core::AudioSource>();
        ASSERT_NE(au, nullptr);
        EXPECT_EQ(au->volume(), 0.0f) << playerY;
        ASSERT_FALSE(audio.played.empty()) << "the hazard sounds";
        for (const auto& play : audio.played) {
            EXPECT_EQ(play.name, c.clip);
            EXPECT_EQ(play.volume, 0.0f) << "silent from the start";
        }
    }
    BuildGround(14 - 2.5f);
    Frame();
    EXPECT_NEAR(ground->Get<core::AudioSource>()->volume(), 0.5f, 1e-5);
}

TEST_P(HazardGroundTest, EveryCloneKeepsItsSpikesOnItsOwnStep) {
    BuildGround(14);
    core::GameObject& second = engine->Instantiate(prefab, {0, 14 + 1.4f, 1.1f});
    for (int i = 0; i < 60 * 10; ++i) {
        Frame();
        for (core::GameObject* g : {ground, &second}) {
            for (int k = 0; k < g->childCount(); ++k) {
                core::GameObject& child = *g->child(k);
                if (child.tag != tags::kDie || !child.activeSelf()) continue;
                EXPECT_LE(std::fabs(child.position().x), 1.7f) << child.name;
                EXPECT_NEAR(child.position().y - g->position().y, 1.0f, 0.31f) << child.name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HazardGroundTest, ::testing::ValuesIn(kHazardGrounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace course
