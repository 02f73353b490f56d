#pragma once

// The home scene's manager: builds the garden from the saved progress, queues what the narrator
// says, shows the splash screen once per launch, turns taps on the garden into coin collection
// or a creature's info box, and starts a run.

#include <string>
#include <vector>

#include "common/character_info.hpp"
#include "core/animator.hpp"
#include "core/audio.hpp"
#include "core/engine.hpp"
#include "core/object.hpp"
#include "core/render.hpp"
#include "home/home_session.hpp"

namespace onboarding {
class Narration;
}

namespace home {

class CharacterMovement;
class TurtleMovement;

class HomeManager : public core::Behaviour {
  public:
    // ---- the garden ----
    // One garden creature; cloned per owned creature and dressed from the catalogue.
    core::Template characterToSpawn;
    const common::CharacterInfo* info = nullptr;
    const common::CharacterInfo* turtleInfo = nullptr;
    std::vector<int> charactersUnlocked;  // rebuilt at start-up, ascending
    std::vector<core::Ref<CharacterMovement>> characters;
    std::vector<int> turtlesUnlocked;
    // One turtle per turtle-catalogue index, placed inactive; the owned ones are switched on.
    std::vector<core::Ref<TurtleMovement>> turtles;
    core::Ref<core::Label> coinCountText;

    // ---- the info box ----
    core::Ref<core::Label> infoName, infoLevel;
    core::Ref<core::GameObject> infoExpBar;  // scaled in x by the level's progress
    core::Ref<core::SpriteRenderer> infoImg, infoLeg1, infoLeg2;
    core::Ref<core::GameObject> infoBox;

    // ---- the start of a run, the narrator, coins and the splash ----
    core::Ref<core::GameObject> playButton;
    core::Ref<core::GameObject> fadeToGame;
    core::Ref<core::GameObject> narrator;
    core::Ref<onboarding::Narration> narration;
    core::Template toCollect;     // the coin indicator put on creatures
    core::Template toCollect200;  // the one put on turtles
    core::Ref<core::GameObject> splashScreen;
    core::Ref<core::Animator> introAnim;
    core::Ref<core::AudioSource> tapSound;
    // Survives scene loads; without one the manager keeps its own (a scene built on its own).
    HomeSession* session = nullptr;

    // Builds the garden, queues the catch greeting, shows the splash once per launch.
    void Start() override;
    // The first-visit greeting, and taps on coins and creatures.
    void Update() override;

    // Every garden creature takes its level and size from the saved progress.
    void setCharactersSize(bool glow);
    // Hangs the waiting coins on the first creatures and owned turtles without one.
    void setupCoinCollectIndicator();

    // ---- buttons ----
    void StartGame();
    void OpenLeaderboard();

    // ---- the window-open flag: one home window (character menu, store, credits, a gift-code
    // pad) at a time ----
    bool windowOpened() const { return windowOpened_; }
    // Sets the flag and says true; says false while another window holds it.
    bool TryOpenWindow();
    void WindowClosed() { windowOpened_ = false; }
    // Every handled tap and button of the home scene sounds the same.
    void PlayTap();

  private:
    // Once the creatures are fed, the unread lines asking for it are dropped.
    void DropStaleFeedingLines(int stage);
    void loadUnlockedCharacters();
    void loadUnlockedTurtles();
    void QueueSentences(std::vector<std::string> sentences);
    core::Sequence CollectCoin(core::Ref<core::GameObject> obj, int amount, bool isTurtle);
    core::Sequence ShowCharacterInfo(core::Ref<core::GameObject> selected);
    core::Sequence DelayStartGame();
    core::Sequence DisableIntroAnim();
    HomeSession& Session() { return session ? *session : ownSession_; }

    bool windowOpened_ = false;
    bool windowCovered_ = false;  // the flag as the last frame left it
    HomeSession ownSession_;
};

}  // namespace home
