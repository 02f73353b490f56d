#include "encounters/rare_character.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/save_keys.hpp"
#include "core/animator.hpp"
#include "run/manager_game.hpp"
#include "tests/core/recording_audio_backend.hpp"
#include "tests/run/run_fixture.hpp"

namespace encounters {
namespace {

using run::fixture::kNoManager;
using run::fixture::RealRun;
using run::fixture::SharedGameData;

// Counts in the cases below, read from the catalogue so a new creature changes no case: kAll is
// as many as the catalogue holds, kAllButOne one fewer.
constexpr int kAll = -1;
constexpr int kAllButOne = -2;

int Creatures() {
    return SharedGameData().characters.Count();
}

int Resolve(int count) {
    return count >= 0 ? count : Creatures() + 1 + count;
}

// Owns creatures [from, to) with the given experience.
void Own(core::ProgressStore& store, int from, int to, int experience = 1) {
    for (int i = from; i < Resolve(to); ++i) store.SetInt(keys::Character(i), experience);
}

class EncounterRareTest : public RealRun {
  protected:
    RareCharacter& creature() { return *manager().rareCharacterObj; }
    core::GameObject& creatureObject() { return creature().gameObject(); }
    int Movement() { return creature().anim->GetInteger("Movement"); }
    int TopIndex() { return static_cast<int>(spawner().grounds.size()) - 1; }
    const common::CharacterInfo& info() { return SharedGameData().characters; }

    // A run as it starts without a saved narration stage at all.
    void StartWithoutNarration(uint64_t seed = 7) {
        game = std::make_unique<app::Game>(store, audio, seed, SharedGameData());
        game->Start(app::kRunScene);
        run::fixture::Frames(engine(), 1);
    }
    void StartFirstRun(uint64_t seed = 7) {
        store.SetInt(keys::kNarration, 0);
        StartRun(seed);
    }
    // Lets the first pieces of the course go down, then scores up to the encounter without a
    // tap, so no step is added on the way; the creature's Start runs in the last frame.
    void ReachTheEncounter() {
        Advance(1.0);
        while (manager().score < manager().scoreForPurpleStar()) manager().IncreaseScore();
        run::fixture::Frames(engine(), 1);
    }
    // Puts the player's object on the creature; the physics step of the next frame sees them
    // touch. The paused player stays where it is put.
    void Touch() {
        player().gameObject().SetPosition(creatureObject().position());
        run::fixture::Frames(engine(), 1);
    }
    void MoveThePlayerAway() {
        player().gameObject().SetPosition({40, 0, 0});
        run::fixture::Frames(engine(), 2);
    }
    int Warnings() { return run::fixture::CountLog(engine(), kNoManager); }
};

// ---- the first run ever ----

struct FirstRunCase {
    const char* name;
    bool narrationSaved;  // 0 saved, or no key at all
    int ownedFrom, ownedTo;
    int purpleStars;
};

class EncounterRareFirstRunTest : public EncounterRareTest,
                                  public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(EncounterRareFirstRunTest, OffersCreatureOneAtThreeWhateverTheListsHold) {
    const FirstRunCase c = GetParam();
    Own(store, c.ownedFrom, c.ownedTo);
    if (c.purpleStars > 0) store.SetInt(keys::kPurpleStar, c.purpleStars);
    if (c.narrationSaved) {
        StartFirstRun();
    } else {
        StartWithoutNarration();
    }

    EXPECT_TRUE(manager().rareCharacter());
    EXPECT_EQ(manager().rareCharacterIndex(), 1);
    EXPECT_EQ(manager().scoreForPurpleStar(), 3);
    EXPECT_TRUE(manager().spottedWindow->activeSelf());
    EXPECT_TRUE(run::fixture::Shown(engine(), "CloseSpottedWindow"));
    EXPECT_FALSE(player().enabled());
    EXPECT_TRUE(manager().meter->activeSelf());
    EXPECT_EQ(manager().meterText->text, "3");
    ASSERT_TRUE(store.HasKey(keys::kPurpleStar));
    EXPECT_EQ(store.GetInt(keys::kPurpleStar), 0);
    EXPECT_EQ(manager().rareCharacterImg->image, info().characterSprites[1]);
    EXPECT_EQ(manager().rareCharacterLeg->color, info().characterColors[1]);
    EXPECT_EQ(manager().rareCharacterLeg2->color, info().characterColors[1]);
    EXPECT_FALSE(creatureObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(EncounterSaves, EncounterRareFirstRunTest,
                         ::testing::Values(FirstRunCase{"EmptySave", false, 0, 0, 0},
                                           FirstRunCase{"NothingOwned", true, 0, 0, 0},
                                           FirstRunCase{"OnlyCreatureZero", true, 0, 1, 0},
                                           FirstRunCase{"AllButOne", true, 0, kAllButOne, 3},
                                           FirstRunCase{"AllOwned", true, 0, kAll, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncounterRareTest, ThePlayerWaitsForTheSpottedWindowThenTheMeterCountsDownToThree) {
    StartFirstRun();
    core::Vec3 start = player().gameObject().position();
    for (int i = 0; i < 120; ++i) Tap();
    EXPECT_EQ(manager().score, 0);
    EXPECT_EQ(player().currentGroundIndex(), 0);
    EXPECT_EQ(player().gameObject().position(), start);  // not even walking

    ASSERT_TRUE(run::fixture::Press(engine(), "CloseSpottedWindow"));
    EXPECT_FALSE(manager().spottedWindow->activeSelf());
    EXPECT_TRUE(player().enabled());
    EXPECT_EQ(manager().score, 0);  // the closing tap is no jump
    for (int i = 0; i < 600 && player().disableTap; ++i) run::fixture::Frames(engine(), 1);
    ASSERT_FALSE(player().disableTap);

    struct Left {
        const char *count, *caption;
    };
    for (Left left : {Left{"2", "steps\nto go"}, Left{"1", "step\nto go"}}) {
        Tap();
        EXPECT_EQ(manager().meterText->text, left.count);
        EXPECT_EQ(manager().meterCaptionText->text, left.caption);
        EXPECT_TRUE(manager().meter->activeSelf());
        EXPECT_FALSE(creatureObject().activeSelf());
    }
    Tap();
    EXPECT_EQ(manager().score, 3);
    EXPECT_FALSE(manager().meter->activeSelf());
    EXPECT_TRUE(creatureObject().activeSelf());
}

// ---- which creature is offered ----

// Only the manager: quick enough to try many seeds.
class BareManager {
  public:
    BareManager(core::ProgressStore& store, uint64_t seed) : engine_(store, audio_, seed) {
        engine_.RegisterScene(0, "t", [this](core::Engine& e) {
            manager_ = &e.CreateObject("gameManager").Add<run::ManagerGame>();
            manager_->info = &SharedGameData().characters;
        });
        engine_.LoadSceneNow(0);
        engine_.Frame(app::kFixedStep, {});
    }
    run::ManagerGame& manager() { return *manager_; }

  private:
    testing_support::RecordingAudioBackend audio_;
    core::Engine engine_;
    run::ManagerGame* manager_ = nullptr;
};

class EncounterRareDrawTest : public ::testing::TestWithParam<int> {};

// A five-star run draws from the creatures not owned, but from the owned ones about one time in
// five while only a few are left to find; with none left it can only offer an owned one.
TEST_P(EncounterRareDrawTest, DrawsFromTheLockedOrTheOwnedList) {
    const int locked = Resolve(GetParam());
    const int owned = Creatures() - locked;  // creatures [0, owned) are owned
    const int runs = 400;
    int ownedDraws = 0;
    for (uint64_t seed = 1; seed <= runs; ++seed) {
        core::MemoryStore store;
        store.SetInt(keys::kNarration, 5);
        store.SetInt(keys::kPurpleStar, 5);
        Own(store, 0, owned);
        BareManager bare(store, seed);
        ASSERT_TRUE(bare.manager().rareCharacter());
        int index = bare.manager().rareCharacterIndex();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, Creatures());
        if (index < owned) ++ownedDraws;
    }
    if (locked == 0) {
        EXPECT_EQ(ownedDraws, runs);
    } else if (locked >= 11) {
        EXPECT_EQ(ownedDraws, 0);
    } else {
        double share = static_cast<double>(ownedDraws) / runs;
        EXPECT_GT(share, 0.10) << ownedDraws << " owned of " << runs;
        EXPECT_LT(share, 0.30) << ownedDraws << " owned of " << runs;
    }
}

INSTANTIATE_TEST_SUITE_P(EncounterLocked, EncounterRareDrawTest,
                         ::testing::Values(0, 1, 5, 10, 11, 15, kAll), [](const auto& info) {
                             return info.param == kAll ? std::string("AllLocked")
                                                       : std::to_string(info.param) + "Locked";
                         });

// Whichever creatures are still to find, each of them can be the one a five-star run offers:
// the last of the list included.
TEST(EncounterRareDrawAll, EveryLockedCreatureCanBeDrawn) {
    std::vector<int> drawn(static_cast<size_t>(Creatures()), 0);
    for (uint64_t seed = 1; seed <= 600; ++seed) {
        core::MemoryStore store;
        store.SetInt(keys::kNarration, 5);
        store.SetInt(keys::kPurpleStar, 5);
        store.SetInt(keys::Character(0), 1);  // only creature 0 owned: every other is locked
        BareManager bare(store, seed);
        const int index = bare.manager().rareCharacterIndex();
        ASSERT_GE(index, 1);
        ASSERT_LT(index, Creatures());
        ++drawn[static_cast<size_t>(index)];
    }
    for (int i = 1; i < Creatures(); ++i) EXPECT_GT(drawn[static_cast<size_t>(i)], 0) << i;
}

// ---- catching ----

struct CatchCase {
    const char* name;
    int narration;
    int purpleStars;
    int ownedFrom, ownedTo;
    int wanted;  // the creature to catch; -1 takes whichever is offered
};

class EncounterRareCatchTest : public EncounterRareTest,
                               public ::testing::WithParamInterface<CatchCase> {};

TEST_P(EncounterRareCatchTest, TouchingTheCreatureCatchesAndSavesIt) {
    const CatchCase c = GetParam();
    Own(store, c.ownedFrom, c.ownedTo, 7);
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // Each start saves its own changes; every try starts from the same save.
        store.SetInt(keys::kNarration, c.narration);
        store.SetInt(keys::kPurpleStar, c.purpleStars);
        StartRun(seed);
        if (c.wanted < 0 || manager().rareCharacterIndex() == c.wanted) break;
    }
    const int index = manager().rareCharacterIndex();
    if (c.wanted >= 0) {
        ASSERT_EQ(index, c.wanted) << "no seed offers it";
    }
    const std::string key = keys::Character(index);
    const bool ownedBefore = store.HasKey(key);
    const int experienceBefore = store.GetInt(key);
    const int countBefore = manager().UnlockedCharacterCount();
    const size_t unlockedBefore = manager().charactersUnlocked.size();

    ReachTheEncounter();
    ASSERT_TRUE(creatureObject().activeSelf());
    size_t played = audio.played.size();
    Touch();

    EXPECT_TRUE(creature().caught());
    EXPECT_TRUE(manager().rareCharacterCaught);
    EXPECT_EQ(store.GetInt(keys::kNarration), c.narration == 0 ? 1 : c.narration);
    ASSERT_TRUE(store.HasKey(keys::kCaught));
    EXPECT_EQ(store.GetInt(keys::kCaught), index);
    ASSERT_TRUE(store.HasKey(key));
    // Owned; one caught again keeps what it had eaten.
    EXPECT_EQ(store.GetInt(key), ownedBefore ? experienceBefore : 0);
    EXPECT_EQ(manager().UnlockedCharacterCount(), countBefore + (ownedBefore ? 0 : 1));
    ASSERT_EQ(manager().charactersUnlocked.size(), unlockedBefore + 1);
    EXPECT_EQ(manager().charactersUnlocked.back(), index);
    EXPECT_EQ(run::fixture::CountPlayed(audio, "catch", played), 1);
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(manager().caughtCharacterNameText->text, info().characterNames[index] + " found!");
    EXPECT_EQ(manager().caughtRareCharacterImg->image, info().characterSprites[index]);
    EXPECT_EQ(manager().caughtRareCharacterLeg->color, info().characterColors[index]);
    EXPECT_EQ(manager().caughtRareCharacterLeg2->color, info().characterColors[index]);
}

INSTANTIATE_TEST_SUITE_P(EncounterCatches, EncounterRareCatchTest,
                         ::testing::Values(CatchCase{"FirstRunBringsMochi", 0, 0, 0, 0, 1},
                                           CatchCase{"AnOwnedCreature", 5, 5, 0, kAll, -1},
                                           CatchCase{"CreatureZero", 5, 5, 1, kAll, 0},
                                           CatchCase{"ANewCreature", 5, 5, 0, 3, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncounterRareTest, ACaughtCreatureFliesToTheTopLeftCorner) {
    StartFirstRun();
    ReachTheEncounter();
    Touch();
    ASSERT_TRUE(creature().caught());
    // A fiftieth of a second later it turns to its caught pose, back on its step.
    int frames = 0;
    while (Movement() != 1 && frames < 10) {
        run::fixture::Frames(engine(), 1);
        ++frames;
    }
    ASSERT_EQ(Movement(), 1);
    core::Vec3 corner = creature().topLeft->position();
    core::Vec3 step = spawner().grounds[creature().groundIndex]->position();
    EXPECT_FLOAT_EQ(creature().movePos.x, corner.x);
    EXPECT_FLOAT_EQ(creature().movePos.y, corner.y);
    EXPECT_NEAR(creature().movePos.z, step.z + 0.01f, 1e-5);
    EXPECT_NEAR(creatureObject().position().z, step.z + 0.01f, 1e-5);

    const core::Vec3 from = creatureObject().position();
    run::fixture::Frames(engine(), 1);
    // Eased toward where the corner was this frame: a fixed share of what is left each frame,
    // min(1, frame time x 3).
    const core::Vec3 target = creature().movePos;
    float before = (from - target).Length();
    float after = (creatureObject().position() - target).Length();
    float share = std::min(1.0f, static_cast<float>(engine().clock().deltaTime) * 3);
    EXPECT_NEAR(after, before * (1 - share), 1e-3);
    Advance(4.0);
    const core::Vec3 corner2 = creature().topLeft->position();
    EXPECT_NEAR(creatureObject().position().x, corner2.x, 0.02f);
    EXPECT_NEAR(creatureObject().position().y, corner2.y, 0.02f);
    EXPECT_TRUE(creatureObject().activeSelf());

    // The corner is the screen's: as the camera climbs the creature stays in it.
    const core::Vec2 onScreen = engine().WorldToScreen(creatureObject().position());
    const float cameraY = cam().gameObject().position().y;
    core::Vec3 p = player().gameObject().position();
    player().gameObject().SetPosition({p.x, p.y + 5, p.z});
    Advance(4.0);
    ASSERT_GT(cam().gameObject().position().y, cameraY + 1) << "the camera did not climb";
    const core::Vec2 now = engine().WorldToScreen(creatureObject().position());
    EXPECT_NEAR(now.x, onScreen.x, 2);
    EXPECT_NEAR(now.y, onScreen.y, 2);
}

TEST_F(EncounterRareTest, ASecondContactAfterTheCatchChangesNothing) {
    StartFirstRun();
    ReachTheEncounter();
    Touch();
    ASSERT_TRUE(creature().caught());
    Advance(0.5);
    auto saved = store.All();
    size_t played = audio.played.size();
    int warnings = Warnings();
    size_t unlocked = manager().charactersUnlocked.size();
    core::Vec3 target = creature().movePos;

    MoveThePlayerAway();
    Touch();
    Advance(0.1);

    EXPECT_EQ(store.All(), saved);
    EXPECT_EQ(audio.played.size(), played);
    EXPECT_EQ(Warnings(), warnings);
    EXPECT_EQ(manager().charactersUnlocked.size(), unlocked);
    EXPECT_EQ(Movement(), 1);
    // Not put back on its step: it goes on toward the corner, which rides with the camera.
    const core::Vec3 corner = creature().topLeft->position();
    EXPECT_NEAR(creature().movePos.x, corner.x, 0.1f);
    EXPECT_NEAR(creature().movePos.y, corner.y, 0.1f);
    EXPECT_EQ(creature().movePos.z, target.z);
}

// ---- the climb ----

TEST_F(EncounterRareTest, TheCreatureStaysOnTheTopStepUntilAHigherOneExists) {
    StartFirstRun();
    ReachTheEncounter();
    ASSERT_TRUE(creatureObject().activeSelf());
    const int top = TopIndex();
    EXPECT_EQ(creature().groundIndex, top);
    core::Vec3 step = spawner().grounds[top]->position();
    core::Vec3 at = creatureObject().position();
    EXPECT_GE(at.x, -1.2f);
    EXPECT_LE(at.x, 1.2f);
    EXPECT_NEAR(at.y, step.y + 1.5f, 1e-5);
    EXPECT_NEAR(at.z, step.z - 0.02f, 1e-5);

    for (int i = 0; i < 20; ++i) {
        Advance(1.0);
        ASSERT_EQ(creature().groundIndex, top) << "after " << i + 1 << " s";
        ASSERT_EQ(Movement(), 0) << "after " << i + 1 << " s";
    }
    EXPECT_EQ(creatureObject().position(), at);

    spawner().SpawnGround();
    // One hop cycle is 6 s long; the hop itself takes under half a second.
    Advance(7.0);
    EXPECT_EQ(creature().groundIndex, top + 1);
    core::Vec3 next = spawner().grounds[top + 1]->position();
    // It hops straight up: same x, the new step's height.
    EXPECT_FLOAT_EQ(creatureObject().position().x, at.x);
    EXPECT_NEAR(creatureObject().position().y, next.y + 1.5f, 1e-4);
}

struct WaitCase {
    const char* name;
    float above;  // the creature's height over the player's
    double wait;
};

class EncounterRareWaitTest : public EncounterRareTest,
                              public ::testing::WithParamInterface<WaitCase> {};

TEST_P(EncounterRareWaitTest, WaitsLongerWhileThePlayerIsBelow) {
    const WaitCase c = GetParam();
    StartFirstRun();
    Advance(1.0);
    // The creature will show up on today's top step; the paused player stays where it is put,
    // well to the side so the two never touch.
    float creatureY = spawner().grounds.back()->position().y + 1.5f;
    player().gameObject().SetPosition({8, creatureY - c.above, 0});
    ReachTheEncounter();
    ASSERT_TRUE(creatureObject().activeSelf());
    ASSERT_NEAR(creatureObject().position().y, creatureY, 1e-5);
    const int top = creature().groundIndex;
    spawner().SpawnGround();

    Advance(c.wait - Step());
    EXPECT_EQ(creature().groundIndex, top);
    EXPECT_EQ(Movement(), 0);
    Advance(Step());
    EXPECT_EQ(creature().groundIndex, top + 1);
    EXPECT_EQ(Movement(), 2);
    EXPECT_FALSE(creature().caught());
}

INSTANTIATE_TEST_SUITE_P(EncounterHeights, EncounterRareWaitTest,
                         ::testing::Values(WaitCase{"StepsAbove", 1.4f, 5.0},
                                           WaitCase{"JustOverAFifthAbove", 0.21f, 5.0},
                                           WaitCase{"JustUnderAFifthAbove", 0.19f, 1.0},
                                           WaitCase{"Level", 0.0f, 1.0},
                                           WaitCase{"Below", -1.4f, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace encounters
