#pragma once

// The run scene's manager: sets a run up from the saved progress, counts score, coins and
// perfect jumps, sets the pace, and ends the run with the results, the revive offer and the bonus.

#include <cstdint>
#include <string>
#include <vector>

#include "common/character_info.hpp"
#include "core/animator.hpp"
#include "core/audio.hpp"
#include "core/object.hpp"
#include "core/physics.hpp"
#include "core/render.hpp"

namespace encounters {
class RareCharacter;
}

namespace run {

class PlayerController;
class CamFollow;

class ManagerGame : public core::Behaviour {
  public:
    // Purple stars collected that bring a rare creature.
    static constexpr int kStarsForRare = 5;
    int score = 0;
    int coinCount = 0;
    int perfectJumpCount = 0;
    core::Ref<core::Label> scoreText, coinText, starText;
    core::Ref<core::GameObject> crown;
    core::Ref<core::Label> resultsTitleText;
    core::Ref<core::Label> endGameHighscoreText, endGameScoreText, endGameCoinsText,
        endGameStarText, endGamePerfectText;
    core::Ref<PlayerController> player;
    core::Ref<core::GameObject> playerDeadBody;
    core::Ref<core::SpriteRenderer> playerDeadBodySprite;
    core::Ref<core::Rigidbody> playerRb;
    core::Ref<core::SpriteRenderer> playerBody, playerLeg, playerLeg2;
    core::Ref<CamFollow> cam;
    core::Ref<core::GameObject> perfectBar;
    const common::CharacterInfo* info = nullptr;
    std::vector<int> charactersUnlocked;
    std::vector<int> charactersLocked;
    bool rareCharacterCaught = false;
    bool caughtStar = false;
    core::Ref<core::GameObject> purpleStarObj;
    core::Ref<encounters::RareCharacter> rareCharacterObj;
    core::Ref<core::SpriteRenderer> rareCharacterImg, rareCharacterLeg, rareCharacterLeg2;
    core::Ref<core::GameObject> spottedWindow, spottedWindowPurpleStar, caughtWindow, reviveWindow;
    core::Ref<core::SpriteRenderer> caughtRareCharacterImg, caughtRareCharacterLeg,
        caughtRareCharacterLeg2;
    core::Ref<core::Label> caughtCharacterNameText;
    core::Ref<core::GameObject> meter;
    core::Ref<core::Label> meterText, meterCaptionText;
    core::Ref<core::SpriteRenderer> reviveWindowCharacterImg, reviveWindowCharacterLeg,
        reviveWindowCharacterLeg2;
    core::Ref<core::Label> reviveCharacterNameText, reviveStepCountText, reviveAmountText;
    core::Ref<core::GameObject> gameOverScene, homeButton, fade;
    core::Ref<core::AudioSource> collectCoinSound, collectStarSound, jumpSound, hitSound;
    core::Ref<core::GameObject> bgm;
    core::Ref<core::GameObject> gameOverBonusCoin;
    core::Ref<core::GameObject> starExplaination;

    void Start() override;
    // The perfect-jump meter.
    void Update() override;

    void IncreaseScore();
    void increaseCoinCount();
    void increasePerfectJump();
    void resetPerfectJump();
    void becomeInvincible(bool revive);
    void Pause();
    void Unpause();
    void PauseForAd();
    void UnPauseFromAd();

    // ---- end of a run ----
    void GameOver();
    void PayToRevive();
    void WatchAdToRevive();
    void CancelRevive();
    void Revive();
    void WatchAdToGetBonus();
    void GetBonus();

    // ---- the encounters ----
    void caughtRareCharacter();
    void SaveCharacter();
    void CloseSpottedWindow();
    // Started on the run manager by the player when it touches the purple star.
    core::Sequence CaughtPurpleStar();
    // The purple-star spotted window's own close control.
    void ClosePurpleStarWindow();

    // ---- buttons ----
    void Restart();
    void GoHome();
    void OpenLeaderboard();
    void OpenCharacterMenu();

    // The results' greeting for a fall at `score` with `best` saved before it.
    static const char* Greeting(int score, int best, bool newBest, bool revived);
    // "N steps to go", with one step said in the singular.
    static std::string StepsToGo(int steps);

    // Read by the headless dump and the tests.
    int scoreForPurpleStar() const { return scoreForPurpleStar_; }
    bool rareCharacter() const { return rareCharacter_; }
    int rareCharacterIndex() const { return rareCharacterIndex_; }
    bool revived() const { return revived_; }
    int reviveAmount() const { return reviveAmount_; }
    int perfectJump() const { return perfectJump_; }
    float gameSpeed() const { return gameSpeed_; }
    int purpleStarCount() const { return purpleStarCount_; }
    // Creatures whose "Character" key is saved.
    int UnlockedCharacterCount() const;

  private:
    void RareCharacterFound();
    core::Sequence DelayShowGameOver();
    // 64-bit, so counting up in threes near the store's limit cannot overflow.
    core::Sequence CoinIncrease(int64_t oriCoinCount, int64_t newCoinCount);
    core::Sequence DelayRevive();
    core::Sequence LoadHome();
    void SetReviveWindow();
    // The encounter meter's count and its caption, one step in the singular.
    void SetMeter(int steps);
    void WarnNoManager();

    float gameSpeed_ = 0;
    int perfectJump_ = 0;
    float perfectCounter_ = 0;
    int purpleStarCount_ = 0;
    int scoreForPurpleStar_ = 0;
    bool rareCharacter_ = false;
    int rareCharacterIndex_ = 0;
    int reviveAmount_ = 0;
    bool revived_ = false;
    // Coins of this run already added to the saved total, so a revived run's next fall adds
    // only what was picked up since.
    int coinsSaved_ = 0;
    bool leaving_ = false;
};

}  // namespace run
