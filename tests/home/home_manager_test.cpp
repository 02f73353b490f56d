// The home manager: the first launch, the greetings, the narrator's rule and the play button.

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "scenes/home_scene.hpp"
#include "tests/home/home_fixture.hpp"

namespace home {
namespace {

using fixture::Frames;
using fixture::Press;
using fixture::RealHome;
using fixture::Shown;

// Plays through the early stages of the tutorial in the real home scene and checks what the
// narrator says, when it shows, and whether Play starts a run. The saved stage, age and last catch
// decide this, so the tests set them before StartHome, or leave them out for a first launch. While
// the narrator is up, a tap that reaches it reads one sentence on, and reading the last one closes
// it. These lists are the sentences expected in the narrator's queue.
const std::vector<std::string> kGreeting{
    "Hi there, welcome to Tumblet! ", "Here's your garden.", "It looks a bit empty huh?",
    "No worries, let's go and find some Tumblets.", "Hit that play button and follow me!"};
// Follows the catch sentence at stage 1. The last line is also used by itself, as the answer to
// Play before the first feeding.
const std::vector<std::string> kFeeding{
    "Phew.. all those running made us hungry.", "Oh look! It's Feeding Time.",
    "My favourite part of the day!", "Tap on the feed button to feed us."};
const std::vector<std::string> kStore{"19 more Tumblets are still lost somewhere up the hill!",
                                      "Oh help me find them before something bad happens...",
                                      "Us Tumblets give out 50 coins each.",
                                      "Use these coins to buy Rare Turtles from the store!"};

TEST_F(RealHome, FirstLaunchOwnsCreatureZeroAndGreetsOnceTheIntroHasComeDown) {
    StartHome();
    // Nothing was saved beforehand, so the launch itself gives creature 0, with experience 2.
    EXPECT_EQ(store.GetInt(keys::Character(0)), 2);
    ASSERT_EQ(manager().characters.size(), 1u);
    EXPECT_EQ(manager().characters[0]->gameObject().position().z, 0);
    EXPECT_TRUE(manager().splashScreen->activeInHierarchy());
    // Still up in the sky behind the title: nobody speaks yet.
    EXPECT_FALSE(store.HasKey(keys::kNarration));
    EXPECT_FALSE(manager().narrator->activeSelf());
    // Play before the greeting has begun is no run either.
    ASSERT_TRUE(Press(engine(), "StartGame"));
    // The button did take the press, so it is the manager that holds the run back. The half second
    // that follows is longer than a started run needs to change scene.
    EXPECT_FALSE(manager().fadeToGame->activeSelf());
    Advance(0.5);
    EXPECT_EQ(engine().sceneName(), "home");

    Advance(2.0);
    // The narrator waits for the manager to sink below -1.2, which the intro does within these
    // first seconds.
    EXPECT_LT(manager().gameObject().position().y, -1.2f);
    // The default of -1 tells a stage saved as 0 from a key that was never written.
    EXPECT_EQ(store.GetInt(keys::kNarration, -1), 0);
    EXPECT_TRUE(manager().narrator->activeInHierarchy());
    EXPECT_EQ(narration().sentences, kGreeting);
    Frames(engine(), 1);
    EXPECT_EQ(narration().text->text, kGreeting[0]);

    // Play waits for the greeting; its presses read the greeting like any tap.
    for (int i = 0; i < 5; ++i) {
        // Five presses for five sentences: the last one closes the narrator, and still no run
        // starts.
        ASSERT_TRUE(Press(engine(), "StartGame"));
        EXPECT_FALSE(manager().fadeToGame->activeSelf()) << "press " << i;
    }
    EXPECT_FALSE(manager().narrator->activeSelf());
    EXPECT_EQ(store.GetInt(keys::kAge, -1), 0);
    EXPECT_TRUE(narration().ageConfirmationWindow->activeInHierarchy());
    // The age window holds the screen until it is answered: Play beneath it takes no tap.
    Press(engine(), "StartGame");
    // The result of the press above is not asserted, since the window covers the button; what
    // matters is that no fade began.
    EXPECT_FALSE(manager().fadeToGame->activeSelf());
    ASSERT_TRUE(Press(engine(), "ConfirmAge"));

    ASSERT_TRUE(Press(engine(), "StartGame"));
    EXPECT_TRUE(manager().fadeToGame->activeSelf());
    Advance(0.45);
    EXPECT_EQ(engine().sceneIndex(), app::kRunScene);

    // Back home in the same launch: no splash and no second greeting.
    engine().LoadSceneNow(app::kHomeScene);
    // Longer than the first greeting took to appear, so a second one would be up by now.
    Advance(3);
    EXPECT_FALSE(manager().splashScreen->activeSelf());
    EXPECT_FALSE(manager().narrator->activeSelf());
}

struct CatchCase {
    int stage;
    std::vector<std::string> after;  // what follows the catch sentence
    int stageAfter;
    friend std::ostream& operator<<(std::ostream& o, const CatchCase& c) {
        return o << "stage " << c.stage;
    }
};

class CatchGreeting : public RealHome, public ::testing::WithParamInterface<CatchCase> {};

// The catch and its stage are saved as if a run had just ended, and the narrator's queue is read
// right after the start, before a tap can move it on.
TEST_P(CatchGreeting, AnnouncesTheCaughtCreatureThenTheLessonOfTheStage) {
    const CatchCase& c = GetParam();
    store.SetInt(keys::kNarration, c.stage);
    store.SetInt(keys::Character(3), 0);
    store.SetInt(keys::kCaught, 3);
    StartHome();
    const std::string name = run::fixture::SharedGameData().characters.characterNames[3];
    const std::vector<std::string>& said = narration().sentences;
    // Asserted before the list is read, because said[0] and begin() + 1 need at least one
    // sentence.
    ASSERT_EQ(said.size(), 1 + c.after.size());
    // Either opening is accepted; the name must be that of creature 3 in the catalogue.
    EXPECT_TRUE(said[0] == "Awesome! You've caught " + name ||
                said[0] == "Yay! You've caught " + name)
        << said[0];
    EXPECT_EQ(std::vector<std::string>(said.begin() + 1, said.end()), c.after);
    EXPECT_TRUE(manager().narrator->activeInHierarchy());
    // Cleared once announced, so that the next visit does not greet the same catch again.
    EXPECT_EQ(store.GetInt(keys::kCaught), 0);
    EXPECT_EQ(store.GetInt(keys::kNarration), c.stageAfter);
}

// Stage 1 stays 1, as it is the feeding that moves it on. Stage 4 becomes 5 with the store lesson,
// so at stage 5 a catch gets its own sentence and nothing more.
INSTANTIATE_TEST_SUITE_P(ByStage, CatchGreeting,
                         ::testing::Values(CatchCase{1, kFeeding, 1}, CatchCase{4, kStore, 5},
                                           CatchCase{5, {}, 5}));

TEST_F(RealHome, PlayAtStageOneAsksForTheFeedingInsteadOfARun) {
    store.SetInt(keys::kNarration, keys::narration::kFirstCatch);
    // A saved age keeps the age window from opening over the garden.
    store.SetInt(keys::kAge, 12);
    StartHome();
    Advance(3);
    ASSERT_TRUE(Press(engine(), "StartGame"));
    EXPECT_EQ(narration().sentences, std::vector<std::string>{kFeeding[3]});
    EXPECT_TRUE(manager().narrator->activeSelf()) << "the press that asked must not also read it";
    EXPECT_FALSE(manager().fadeToGame->activeSelf());
    // More than twice the 0.45 s in which a started run changes scene.
    Advance(1);
    EXPECT_EQ(engine().sceneIndex(), app::kHomeScene);
}

TEST_F(RealHome, FedWhileTheLessonIsReadTheLessonNoLongerAsksForIt) {
    store.SetInt(keys::kNarration, keys::narration::kFirstCatch);
    store.SetInt(keys::kAge, 12);
    Own({0, 1});
    // Own marks the tutorial as done, so the stage has to be set back after it.
    store.SetInt(keys::kNarration, keys::narration::kFirstCatch);
    store.SetInt(keys::kCaught, 1);
    StartHome();
    Advance(3);
    // The catch sentence and the four lines of the feeding lesson.
    ASSERT_EQ(narration().sentences.size(), 5u);
    ASSERT_TRUE(Press(engine(), "Feed"));  // also reads the first line on
    Frames(engine(), 1);
    // What is still to be read, counting the line on screen. The feeding drops the later lines,
    // which would ask for what has just been done, and one more tap closes the narrator.
    std::vector<std::string> left(narration().sentences.begin() + narration().lineCount,
                                  narration().sentences.end());
    EXPECT_EQ(left, std::vector<std::string>{kFeeding[0]});
    run::fixture::Tap(engine(), {270, 600});
    EXPECT_FALSE(manager().narrator->activeSelf());
}

TEST_F(RealHome, ANarratorUnderAnOpenWindowReadsOnlyTapsThatReachIt) {
    store.SetInt(keys::kNarration, keys::narration::kNewPlayer);
    store.SetInt(keys::kAge, 12);
    StartHome();
    Advance(3);
    ASSERT_TRUE(manager().narrator->activeSelf());
    ASSERT_TRUE(Press(engine(), "OpenCharacterSelectionWindow"));  // read on: a garden button
    EXPECT_EQ(narration().lineCount, 1);
    // These land on the open menu, which must keep them from the narrator behind it.
    for (int i = 0; i < 3; ++i) run::fixture::Tap(engine(), {270, 900});
    core::PlatformInput keys;
    keys.keys = {core::UiKey::Next};
    engine().Frame(app::kFixedStep, keys);
    EXPECT_EQ(narration().lineCount, 1) << "taps and keys on the menu are not for the narrator";
    ASSERT_TRUE(Press(engine(), "CloseCharacterSelectionWindow"));
    // The press that closes the window still belongs to the window and reads nothing on.
    EXPECT_EQ(narration().lineCount, 1);
    Frames(engine(), 1);
    run::fixture::Tap(engine(), {270, 600});
    EXPECT_EQ(narration().lineCount, 2);
}

TEST_F(RealHome, PlayAtStageZeroStartsTheRunOnceTheGreetingIsRead) {
    store.SetInt(keys::kNarration, keys::narration::kNewPlayer);
    store.SetInt(keys::kAge, 12);  // asked before: no age window after the greeting
    StartHome();
    Advance(3);
    // One tap for each of the five sentences of the greeting.
    for (int i = 0; i < 5; ++i) run::fixture::Tap(engine(), {270, 600});
    ASSERT_FALSE(manager().narrator->activeSelf());
    ASSERT_TRUE(Press(engine(), "StartGame"));
    Advance(0.45);
    EXPECT_EQ(engine().sceneIndex(), app::kRunScene);
}

TEST_F(RealHome, AtStageZeroTheNarratorShowsOnlyWhileTheManagerIsBelowTheLine) {
    StartHome();
    // With the intro animation off, nothing but the test moves the manager up and down.
    manager().introAnim->SetEnabled(false);
    core::GameObject& self = manager().gameObject();
    // Changes the height alone, then runs two frames so that the manager can react to it.
    auto at = [&](float y) {
        core::Vec3 p = self.localPosition();
        self.SetLocalPosition({p.x, y, p.z});
        Frames(engine(), 2);
    };
    // The line is at -1.2, so -1.0 is above it and -1.3 below.
    at(-1.0f);
    EXPECT_FALSE(manager().narrator->activeSelf());
    EXPECT_FALSE(store.HasKey(keys::kNarration));
    at(-1.3f);
    EXPECT_TRUE(manager().narrator->activeSelf());
    EXPECT_EQ(store.GetInt(keys::kNarration, -1), 0);
    at(-1.0f);
    EXPECT_FALSE(manager().narrator->activeSelf()) << "hidden again above the line";
    at(-1.3f);
    EXPECT_TRUE(manager().narrator->activeSelf());
    // No tap was made, so the greeting must still be at its first sentence after being hidden and
    // shown.
    EXPECT_EQ(narration().lineCount, 0) << "queued once: showing again does not restart it";
}

// The garden makes the leaderboard manager, so its button reaches it rather than the warning.
TEST_F(RealHome, TheLeaderboardButtonReachesTheGardensManager) {
    Own({0});
    StartHome();
    ASSERT_TRUE(Press(engine(), "OpenLeaderboard"));
    // The press was asserted to land, so a log without the warning means that the button found its
    // manager.
    EXPECT_EQ(run::fixture::CountLog(engine(), run::fixture::kNoManager), 0);
}

}  // namespace
}  // namespace home
