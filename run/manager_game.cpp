/*
 * Carries one run from set-up to its end. Start reads the saved progress, picks the score at which
 * an encounter appears and may arm a rare creature. IncreaseScore then sets the pace and brings
 * that encounter out, while Update lets a perfect-jump streak lapse. GameOver banks the coins and
 * any new best, and DelayShowGameOver picks the caught window, the revive offer or the results. A
 * revive goes on with the same score and coins, so GameOver can run more than once in a run and
 * has to count only what is new.
 */
#include "run/manager_game.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "encounters/rare_character.hpp"
#include "run/cam_follow.hpp"
#include "run/player_controller.hpp"
#include "services/ad_manager.hpp"
#include "services/google_services_manager.hpp"

namespace run {

namespace {

constexpr const char* kNoManager = "No Ad Manager, Please start from home!";

std::string StarCountText(int stars) {
    return std::to_string(stars) + " / " + std::to_string(ManagerGame::kStarsForRare);
}

// The bonus on the purple-star target grows with the collection.
int PurpleStarBonus(int unlocked) {
    // Tested from the highest step down, so the first match is the right one: 13 owned creatures
    // give 40, and fewer than 5 give nothing.
    if (unlocked >= 20) return 60;
    if (unlocked >= 16) return 50;
    if (unlocked >= 12) return 40;
    if (unlocked >= 8) return 30;
    if (unlocked >= 5) return 20;
    return 0;
}

// Saved counts live in 32 bits: sums are made in 64 and kept within what the store holds.
int SaturateCount(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// A count or price saved below zero (an edited or damaged save) counts as none.
int ReadCount(const core::ProgressStore& store, const char* key) {
    return std::max(0, store.GetInt(key));
}

// How the results greet a fall, first match wins.
struct GreetingRule {
    bool (*applies)(int score, int best, bool newBest, bool revived);
    const char* text;
};
// Order matters: a score under 10 is called short even when it equals the best. The fourth rule
// means at least 80 percent of the best: with a best of 50, 40 passes (400 >= 400) and 39 does
// not. The products are 64-bit so large scores cannot overflow.
constexpr GreetingRule kGreetings[] = {
    {[](int, int, bool newBest, bool) { return newBest; }, "Your best climb!"},
    {[](int score, int best, bool, bool revived) { return revived && score > best; },
     "What a comeback!"},
    {[](int score, int, bool, bool) { return score < 10; }, "Short climb. Go again!"},
    {[](int score, int best, bool, bool) { return int64_t{score} * 10 >= int64_t{best} * 8; },
     "So close to your best!"},
    {[](int, int, bool, bool) { return true; }, "Nice climb!"},
};

void SetText(const core::Ref<core::Label>& label, const std::string& text) {
    if (label) label->text = text;
}

// Gives a creature's picture to a body sprite and its colour to two leg sprites.
void Dress(const common::CharacterInfo* info, int index,
           const core::Ref<core::SpriteRenderer>& body, const core::Ref<core::SpriteRenderer>& leg,
           const core::Ref<core::SpriteRenderer>& leg2) {
    // An index outside the table, such as a damaged saved selection, leaves the sprites as they
    // were. The lookups below rely on the picture and colour lists holding Count() entries.
    if (!info || index < 0 || index >= info->Count()) return;
    if (body) body->image = info->characterSprites[index];
    if (leg) leg->color = info->characterColors[index];
    if (leg2) leg2->color = info->characterColors[index];
}

void SetActive(const core::Ref<core::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

void ManagerGame::WarnNoManager() {
    engine().log().Warning(kNoManager);
}

// ---- start-up and the run ----

void ManagerGame::Start() {
    core::ProgressStore& store = engine().store();
    engine().clock().timeScale = 1.2f;
    // Kept beside the clock's own scale because PauseForAd sets that to 0 and UnPauseFromAd needs
    // the pace to return to.
    gameSpeed_ = 1.2f;
    // A run's start (the stars spent on an encounter, the bonus countdown) is saved whole.
    core::ProgressStore::Transaction start(store);

    charactersUnlocked.clear();
    int creatures = info ? info->Count() : 0;
    for (int i = 0; i < creatures; ++i) {
        // Owning a creature means its key exists, whatever the value: a fresh catch is saved as 0
        // and still counts.
        if (store.HasKey(keys::Character(i)))
            charactersUnlocked.push_back(i);
        else
            charactersLocked.push_back(i);
    }

    int selected = store.GetInt(keys::kSelectedCharacter);
    Dress(info, selected, playerBody, playerLeg, playerLeg2);
    Dress(info, selected, playerDeadBodySprite, nullptr, nullptr);

    // Shown with exactly two owned creatures; IncreaseScore takes it down at the first point.
    if (charactersUnlocked.size() == 2) SetActive(starExplaination, true);

    purpleStarCount_ = ReadCount(store, keys::kPurpleStar);
    SetText(starText, StarCountText(purpleStarCount_));

    // The upper bound is exclusive, as the pool draw in RareCharacterFound relies on, so this
    // gives 5 to 10 plus the bonus: 45 to 50 with 12 owned. It must be set before
    // RareCharacterFound, which adds to it.
    scoreForPurpleStar_ = engine().random().RandomInt(5, 11) +
                          PurpleStarBonus(static_cast<int>(charactersUnlocked.size()));

    // The call needs the creature lists and the target score filled in above. It sets the saved
    // star count to 0 but leaves purpleStarCount_ alone, so the check after it still sees the full
    // count.
    if (store.GetInt(keys::kNarration) == keys::narration::kNewPlayer ||
        purpleStarCount_ >= kStarsForRare)
        RareCharacterFound();
    // Shown after the spotted window, so it lies over it and is read first.
    if (purpleStarCount_ >= kStarsForRare) SetActive(spottedWindowPurpleStar, true);

    coinCount = 0;
    SetText(coinText, "0");
    // The price for this whole run. PayToRevive raises only the saved one, so a second revive in
    // the same run costs the same.
    reviveAmount_ = ReadCount(store, keys::kReviveAmount);

    // Counts runs down to the next bonus. A saved 4 goes to 3, 2, 1 and 0 over four runs, and the
    // fifth shows the bonus and draws a new countdown of 4 to 7.
    int bonus = store.GetInt(keys::kBonusCoins);
    if (bonus <= 0) {
        SetActive(gameOverBonusCoin, true);
        store.SetInt(keys::kBonusCoins, engine().random().RandomInt(4, 8));
    } else {
        store.SetInt(keys::kBonusCoins, bonus - 1);
    }
}

void ManagerGame::IncreaseScore() {
    score = SaturateCount(int64_t{score} + 1);
    SetText(scoreText, std::to_string(score));
    // The division is between integers, so the pace moves in steps: 1.2 up to a score of 21, 1.3
    // from 22, 1.5 from 66.
    float pace = 1.2f + 0.1f * static_cast<float>(score / 22);
    engine().clock().timeScale = pace;
    gameSpeed_ = pace;

    if (meter && meter->activeSelf()) SetMeter(scoreForPurpleStar_ - score);
    // True for every point from the target on, so the activeSelf checks keep the later points from
    // switching things again.
    if (score >= scoreForPurpleStar_) {
        if (meter && meter->activeSelf()) meter->SetActive(false);
        core::GameObject* encounter = purpleStarObj.get();
        // In a rare-creature run the creature takes the star's place. If its object is gone,
        // nothing appears rather than the star.
        if (rareCharacter_)
            encounter = rareCharacterObj ? &rareCharacterObj->gameObject() : nullptr;
        if (encounter && !encounter->activeSelf()) encounter->SetActive(true);
    }
    if (starExplaination && starExplaination->activeSelf()) starExplaination->SetActive(false);
}

void ManagerGame::increaseCoinCount() {
    if (collectCoinSound) collectCoinSound->Play();
    coinCount = SaturateCount(int64_t{coinCount} + 1);
    SetText(coinText, std::to_string(coinCount));
}

void ManagerGame::increasePerfectJump() {
    int previous = perfectJump_;
    perfectJump_ = previous + 1;
    // Each perfect jump renews the time left for the next one; Update runs it down.
    perfectCounter_ = 1.0f;
    static constexpr float kTones[] = {0.8f, 0.95f, 1.1f};
    // The pitch follows the streak before this jump, so the three jumps sound at 0.8, 0.95 and
    // 1.1.
    if (previous >= 0 && previous <= 2 && jumpSound) {
        jumpSound->pitch = kTones[previous];
        jumpSound->Play();
    }
    // The third jump in a row pays out and empties the streak, so between calls perfectJump_ is 0,
    // 1 or 2.
    if (perfectJump_ >= 3) {
        ++perfectJumpCount;
        if (player) player->Invincible(false);
        perfectJump_ = 0;
        perfectCounter_ = 0;
    }
}

void ManagerGame::resetPerfectJump() {
    perfectJump_ = 0;
    perfectCounter_ = 0;
}

void ManagerGame::Update() {
    float dt = engine().clock().deltaTime;
    // The frame that uses up the counter leaves the streak standing; the next Update clears it.
    if (perfectCounter_ > 0) {
        perfectCounter_ -= dt;
    } else if (perfectJump_ != 0) {
        perfectJump_ = 0;
        perfectCounter_ = 0;
    }
    if (perfectBar) {
        // The clamp holds the easing factor at 1 for frames of an eighth of a second or longer.
        float t = core::Clamp01(dt * 8);
        core::Vec3 target{static_cast<float>(perfectJump_) / 3.0f, 1, 1};
        perfectBar->SetLocalScale(core::EaseToward(perfectBar->localScale(), target, t));
    }
}

void ManagerGame::becomeInvincible(bool revive) {
    if (player) player->Invincible(revive);
}

void ManagerGame::Pause() {
    // Only the player component is switched off; the clock runs on, unlike in PauseForAd.
    if (player) player->SetEnabled(false);
}

void ManagerGame::Unpause() {
    if (player) player->SetEnabled(true);
}

void ManagerGame::PauseForAd() {
    // gameSpeed_ is left alone here, since it is what UnPauseFromAd restores.
    engine().clock().timeScale = 0;
    SetActive(bgm, false);
}

void ManagerGame::UnPauseFromAd() {
    engine().clock().timeScale = gameSpeed_;
    SetActive(bgm, true);
}

void ManagerGame::OpenLeaderboard() {
    // The leaderboard manager lives in the home scene; a run started on its own has none.
    if (auto* leaderboards = services::GoogleServicesManager::Instance())
        leaderboards->OpenLeaderboard();
    else
        WarnNoManager();
}

void ManagerGame::OpenCharacterMenu() {
    // Written before the scene change, so the request is in the store when scene 0 loads.
    engine().store().SetInt(keys::kOpenCharacterMenu, 1);
    engine().LoadScene(0);
}

const char* ManagerGame::Greeting(int score, int best, bool newBest, bool revived) {
    for (const GreetingRule& rule : kGreetings)
        if (rule.applies(score, best, newBest, revived)) return rule.text;
    // Not reached while the table ends with a rule that applies to everything.
    return "";
}

std::string ManagerGame::StepsToGo(int steps) {
    return std::to_string(steps) + (steps == 1 ? " step to go" : " steps to go");
}

// ---- the encounters ----

void ManagerGame::RareCharacterFound() {
    core::ProgressStore& store = engine().store();
    core::Random& random = engine().random();
    // SaveCharacter moves kNarration on from 0 at a catch; a fall without one does not.
    bool firstRun = store.GetInt(keys::kNarration) == 0;
    // The player stays off until CloseSpottedWindow turns it back on.
    Pause();
    rareCharacter_ = true;
    // With fewer than five owned creatures the target becomes 15 to 20. A first run then replaces
    // it with 3.
    scoreForPurpleStar_ += 10;
    if (firstRun) scoreForPurpleStar_ = 3;

    SetActive(spottedWindow, true);
    store.SetInt(keys::kPurpleStar, 0);

    // Creatures not yet owned come first. With 11 or more of them left the draw is always theirs;
    // with 1 to 10 left, one time in five it goes to an owned creature. The chance is drawn only
    // in that second case, so the number of draws taken from the engine's generator depends on the
    // collection.
    const std::vector<int>* pool = &charactersLocked;
    if (charactersLocked.empty())
        pool = &charactersUnlocked;
    else if (charactersLocked.size() < 11 && random.RandomInt(0, 5) == 0)
        pool = &charactersUnlocked;
    // A run started without any owned creature has nothing to draw from the owned list.
    if (pool->empty()) pool = pool == &charactersLocked ? &charactersUnlocked : &charactersLocked;
    if (!pool->empty())
        rareCharacterIndex_ = (*pool)[random.RandomInt(0, static_cast<int>(pool->size()))];
    // Replaces the index after the draw above, so a first run still uses up that draw.
    if (firstRun) rareCharacterIndex_ = 1;

    Dress(info, rareCharacterIndex_, rareCharacterImg, rareCharacterLeg, rareCharacterLeg2);
    SetActive(meter, true);
    SetMeter(scoreForPurpleStar_ - score);
}

void ManagerGame::caughtRareCharacter() {
    if (collectStarSound) collectStarSound->Play();
    // From here on a fall leads to the caught window instead of the revive offer.
    rareCharacterCaught = true;
    // An owned creature caught again is listed twice here. The leaderboard count is not affected,
    // as it reads the saved keys.
    charactersUnlocked.push_back(rareCharacterIndex_);
    Dress(info, rareCharacterIndex_, caughtRareCharacterImg, caughtRareCharacterLeg,
          caughtRareCharacterLeg2);
    if (info && rareCharacterIndex_ >= 0 && rareCharacterIndex_ < info->Count()) {
        SetText(caughtCharacterNameText, info->characterNames[rareCharacterIndex_] + " found!");
    }
    SaveCharacter();
}

void ManagerGame::SaveCharacter() {
    core::ProgressStore& store = engine().store();
    // The catch, its announcement and its leaderboard row are saved together.
    core::ProgressStore::Transaction caught(store);
    if (store.GetInt(keys::kNarration) == 0) store.SetInt(keys::kNarration, 1);
    store.SetInt(keys::kCaught, rareCharacterIndex_);
    // Owned from now on; one caught again keeps the experience it has eaten.
    if (!store.HasKey(keys::Character(rareCharacterIndex_)))
        store.SetInt(keys::Character(rareCharacterIndex_), 0);
    // A run started on its own has no leaderboard manager.
    if (auto* leaderboards = services::GoogleServicesManager::Instance())
        leaderboards->SubmitTumbletsToLeaderboard(UnlockedCharacterCount());
    else
        WarnNoManager();
}

// Reads the store rather than the lists, so SaveCharacter has to write the new key before it asks
// for the count.
int ManagerGame::UnlockedCharacterCount() const {
    int owned = 0;
    int creatures = info ? info->Count() : 0;
    for (int i = 0; i < creatures; ++i)
        if (engine().store().HasKey(keys::Character(i))) ++owned;
    return owned;
}

void ManagerGame::CloseSpottedWindow() {
    Unpause();
    SetActive(spottedWindow, false);
}

void ManagerGame::ClosePurpleStarWindow() {
    // Does not unpause: the spotted window is still open underneath, and closing that one gives
    // control back.
    SetActive(spottedWindowPurpleStar, false);
}

core::Sequence ManagerGame::CaughtPurpleStar() {
    if (caughtStar) co_return;
    if (collectStarSound) collectStarSound->Play();
    // Set before the first wait, so a second touch during the pause ends at the check above and
    // cannot add another star. The star is saved before the wait too; only the label lags.
    caughtStar = true;
    core::ProgressStore& store = engine().store();
    store.SetInt(keys::kPurpleStar,
                 SaturateCount(int64_t{ReadCount(store, keys::kPurpleStar)} + 1));
    co_await core::Wait(1);
    ++purpleStarCount_;
    SetText(starText, StarCountText(purpleStarCount_));
}

// ---- the end of a run ----

void ManagerGame::GameOver() {
    core::ProgressStore& store = engine().store();
    // The fall's coins, its best and the best's leaderboard row are saved together.
    core::ProgressStore::Transaction fall(store);
    if (player) {
        core::GameObject& p = player->gameObject();
        // The body takes the player's position before it is shown, so it appears where the run
        // ended.
        if (playerDeadBody) playerDeadBody->SetPosition(p.position());
        p.SetActive(false);
    }
    SetActive(playerDeadBody, true);
    if (playerRb) playerRb->AddImpulse({0, 2});

    if (cam) {
        // With following off, Update no longer draws the camera back between the jolts of the
        // shake.
        cam->follow = false;
        cam->StartSequence(cam->CamShake());
    }
    // Which window opens is decided when its wait ends, from the flags as they stand then.
    StartSequence(DelayShowGameOver());

    // Read before any new best is written, because the greeting and the comparison need the
    // earlier value.
    const int best = ReadCount(store, keys::kHighscore);
    SetText(endGameHighscoreText, std::to_string(best));
    SetText(endGameScoreText, std::to_string(score));

    // Only the coins picked up since the last fall are new to the saved total; the results
    // still count up the whole run's coins.
    const int64_t total =
        SaturateCount(int64_t{ReadCount(store, keys::kCoinCount)} + coinCount - coinsSaved_);
    // With 100 saved and 30 picked up, the total is 130. After a revive costing 50 and 12 more
    // coins, coinCount is 42 and coinsSaved_ 30, so it is 80 + 42 - 30 = 92.
    store.SetInt(keys::kCoinCount, static_cast<int>(total));
    coinsSaved_ = coinCount;
    // The count normally starts at the total without this run's coins. Paying for a revive can
    // leave a total below coinCount, 12 against 42 for example, and the count then starts at 0.
    StartSequence(CoinIncrease(std::max<int64_t>(0, total - coinCount), total));

    SetText(endGameStarText, StarCountText(ReadCount(store, keys::kPurpleStar)));
    SetText(endGamePerfectText, std::to_string(perfectJumpCount));

    // A revived run no longer counts for the best, and only a score saved as the best is crowned.
    const bool newBest = !revived_ && best < score;
    SetActive(crown, newBest);
    SetText(resultsTitleText, Greeting(score, best, newBest, revived_));
    if (newBest) {
        // Saved before the leaderboard call, which is handed no score.
        store.SetInt(keys::kHighscore, score);
        SetText(endGameHighscoreText, std::to_string(score));
        if (auto* leaderboards = services::GoogleServicesManager::Instance())
            leaderboards->SubmitHighscoreToLeaderboard();
        else
            WarnNoManager();
    }
    if (hitSound) hitSound->Play();
}

core::Sequence ManagerGame::DelayShowGameOver() {
    co_await core::Wait(0.9);
    // A catch wins over the revive offer, and a rare-creature run without a catch is offered a
    // revive after every fall. RunProbe takes the caught window or the results as the run's end,
    // but not the revive window.
    if (rareCharacterCaught) {
        SetActive(caughtWindow, true);
    } else if (rareCharacter_) {
        SetReviveWindow();
        SetActive(reviveWindow, true);
    } else {
        SetActive(gameOverScene, true);
        SetActive(homeButton, true);
    }
}

void ManagerGame::SetReviveWindow() {
    bool known = info && rareCharacterIndex_ >= 0 && rareCharacterIndex_ < info->Count();
    // Below the target the creature had not appeared yet: a target of 18 and a score of 15 read "3
    // steps to go". At or past it the creature was out but not caught, so the step count is
    // hidden.
    if (score < scoreForPurpleStar_) {
        if (reviveStepCountText) reviveStepCountText->gameObject().SetActive(true);
        SetText(reviveStepCountText, StepsToGo(scoreForPurpleStar_ - score));
        if (known) SetText(reviveCharacterNameText, info->characterNames[rareCharacterIndex_]);
    } else {
        if (reviveStepCountText) reviveStepCountText->gameObject().SetActive(false);
        SetText(reviveCharacterNameText, "Almost there!");
    }
    Dress(info, rareCharacterIndex_, reviveWindowCharacterImg, reviveWindowCharacterLeg,
          reviveWindowCharacterLeg2);
    SetText(reviveAmountText, std::to_string(reviveAmount_) + " coins");
    // The saved coins already include this run's, since GameOver banks them before this window
    // opens.
    if (reviveAmountText && ReadCount(engine().store(), keys::kCoinCount) < reviveAmount_)
        reviveAmountText->style.color = core::colors::Red;
}

void ManagerGame::SetMeter(int steps) {
    SetText(meterText, std::to_string(steps));
    SetText(meterCaptionText, steps == 1 ? "step\nto go" : "steps\nto go");
}

void ManagerGame::PayToRevive() {
    core::ProgressStore& store = engine().store();
    int coins = ReadCount(store, keys::kCoinCount);
    // Too few coins changes nothing and leaves the offer open.
    if (coins < reviveAmount_) return;
    core::ProgressStore::Transaction pay(store);
    store.SetInt(keys::kCoinCount, coins - reviveAmount_);
    int price = ReadCount(store, keys::kReviveAmount);
    // Grows by 20 per paid revive until it reaches 300 or more: 280 becomes 300 and then stays.
    if (price < 300) store.SetInt(keys::kReviveAmount, price + 20);
    Revive();
}

void ManagerGame::WatchAdToRevive() {
    // The rewarded-ad manager lives in the home scene; without it the offer closes. With it the
    // revive comes with the reward.
    if (auto* ads = services::AdManager::Instance()) {
        // Set before the video is asked for. The bonus offer uses the same manager, and toRevive
        // is what tells the two apart.
        ads->gameManager = this;
        ads->toRevive = true;
        ads->ShowRewardedVideo();
        return;
    }
    WarnNoManager();
    CancelRevive();
}

void ManagerGame::CancelRevive() {
    SetActive(reviveWindow, false);
    // GameOver has already filled in the results, so they only need showing.
    SetActive(gameOverScene, true);
    SetActive(homeButton, true);
}

void ManagerGame::Revive() {
    // Keeps later falls in this run from being saved as the best.
    revived_ = true;
    if (cam) cam->follow = true;
    if (scoreText) scoreText->style.color = core::colors::Red;
    if (player) {
        core::GameObject& p = player->gameObject();
        p.SetActive(true);
        core::Vec3 at = p.position();
        // Back to the middle column at the height of the fall.
        p.SetPosition({0, at.y, at.z});
    }
    SetActive(playerDeadBody, false);
    SetActive(reviveWindow, false);
    SetActive(crown, false);
    StartSequence(DelayRevive());
}

core::Sequence ManagerGame::DelayRevive() {
    // Asked for before the wait, so it comes ahead of the player component being enabled again.
    becomeInvincible(true);
    co_await core::Wait(1);
    Unpause();
}

void ManagerGame::WatchAdToGetBonus() {
    if (auto* ads = services::AdManager::Instance()) {
        ads->gameManager = this;
        ads->toRevive = false;
        ads->ShowRewardedVideo();
        return;
    }
    // Unlike the revive offer there is nothing to close, so the results stay as they are.
    WarnNoManager();
}

void ManagerGame::GetBonus() {
    core::ProgressStore& store = engine().store();
    int old = ReadCount(store, keys::kCoinCount);
    store.SetInt(keys::kCoinCount, SaturateCount(int64_t{old} + 500));
    // Counts up to the value read back from the store, which near the limit may be less than 500
    // above the old one.
    StartSequence(CoinIncrease(old, store.GetInt(keys::kCoinCount)));
    SetText(coinText, std::to_string(store.GetInt(keys::kCoinCount)));
    // Taken away once paid, so the same results screen does not offer it again.
    SetActive(gameOverBonusCoin, false);
    if (endGameCoinsText) {
        // Bigger, yet a seven-digit total still fits its row.
        endGameCoinsText->style.fontSize = 100;
        endGameCoinsText->style.color = core::colors::Yellow;
    }
}

// Display only: both callers save the total first, so cutting the count short loses no coins.
core::Sequence ManagerGame::CoinIncrease(int64_t oriCoinCount, int64_t newCoinCount) {
    SetText(endGameCoinsText, std::to_string(oriCoinCount));
    co_await core::Wait(2);
    while (oriCoinCount < newCoinCount) {
        // Steps of three can pass the goal: 100 to 131 takes 11 steps and ends on 133. The line
        // after the loop puts 131 in its place with no wait between.
        oriCoinCount += 3;
        if (collectCoinSound) collectCoinSound->Play();
        co_await core::Wait(0.1);
        SetText(endGameCoinsText, std::to_string(oriCoinCount));
    }
    SetText(endGameCoinsText, std::to_string(newCoinCount));
}

void ManagerGame::Restart() {
    engine().LoadScene(1);
}

void ManagerGame::GoHome() {
    // While the fade covers the screen nothing under it takes a tap, so nothing can start a
    // second scene change.
    if (leaving_) return;
    leaving_ = true;
    // leaving_ guards only this method; Restart and OpenCharacterMenu have no such check, so their
    // buttons must stop responding too.
    for (core::Button* button : engine().ShownButtons()) button->interactable = false;
    SetActive(fade, true);
    StartSequence(LoadHome());
}

core::Sequence ManagerGame::LoadHome() {
    co_await core::Wait(0.5);
    engine().LoadScene(0);
}

}  // namespace run
