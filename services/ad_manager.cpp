/*
 * Keeps one rewarded advertisement requested at a time and turns its events into calls on the run
 * manager: pause on opening, grant on reward, resume on reward, close or failure. Start sets the
 * content rating and makes the first request; RequestRewardedAd numbers each advertisement and
 * binds that number into its callbacks. The handlers use the number to find that advertisement's
 * own entry in progress_, so a late event from an old one is not taken for the current one. A
 * reward or a close leads to the next request.
 */
#include "services/ad_manager.hpp"

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "core/single_instance.hpp"
#include "run/manager_game.hpp"

namespace services {

core::Ref<AdManager> AdManager::instance_;

AdManager* AdManager::Instance() {
    return instance_.get();
}

core::Ref<AdManager> AdManager::ReplaceInstance(core::Ref<AdManager> next) {
    core::Ref<AdManager> previous = instance_;
    instance_ = next;
    return previous;
}

void AdManager::Awake() {
    core::KeepSingleInstance(instance_, *this);
}

// Each limit belongs to the older group: 12 gives General, 13 and 17 give Teen, 18 gives Mature.
// Zero and negative ages fall into the first branch.
core::AdContentRating AdManager::RatingForAge(int age) {
    if (age < 13) return core::AdContentRating::General;
    if (age < 18) return core::AdContentRating::Teen;
    return core::AdContentRating::Mature;
}

void AdManager::Start() {
    // A second manager that destroyed itself at wake-up still starts before it goes.
    if (Instance() != this) return;
    if (!provider) {
        engine().log().Warning("AdManager has no advertisement service");
        return;
    }
    provider->InitializeSecondNetwork(GooglePlay_ID, false);

    rating_ = RatingForAge(engine().store().GetInt(keys::kAge));
    switch (rating_) {
        case core::AdContentRating::General:
            engine().log().Info("Serving ads for children");
            break;
        case core::AdContentRating::Teen:
            engine().log().Info("Serving ads for Teen");
            break;
        case core::AdContentRating::Mature:
            engine().log().Info("Serving ads for Adults");
            break;
    }
    // The limit goes to the provider before Initialize and the first request, so the first
    // rewarded advertisement is already asked for under it.
    provider->SetMaxContentRating(rating_);
    provider->Initialize([] {});
    RequestRewardedAd();
}

void AdManager::RequestRewardedAd() {
    if (!provider) return;
    // Lets the old advertisement go before the new one is created; the assignment alone would hold
    // both for a moment.
    rewardedAd_.reset();
    rewardedAd_ = provider->CreateRewardedAd(adUnitId);
    const int ad = ++adSerial_;
    progress_[ad] = {};
    // The events may come after this manager is gone (the app closing): each checks first.
    core::Ref<AdManager> self(this);
    core::AdEvents events;
    events.loaded = [self, ad] {
        if (self) self->HandleRewardedAdLoaded(ad);
    };
    events.failedToLoad = [self, ad](const std::string& message) {
        if (self) self->HandleRewardedAdFailedToLoad(ad, message);
    };
    events.opening = [self, ad] {
        if (self) self->HandleRewardedAdOpening(ad);
    };
    events.failedToShow = [self, ad](const std::string& message) {
        if (self) self->HandleRewardedAdFailedToShow(ad, message);
    };
    events.userEarnedReward = [self, ad](const core::AdReward& reward) {
        if (self) self->HandleUserEarnedReward(ad, reward);
    };
    events.closed = [self, ad] {
        if (self) self->HandleRewardedAdClosed(ad);
    };
    // Subscribes before loading, so an event raised during Load already finds its handler.
    rewardedAd_->Subscribe(std::move(events));
    rewardedAd_->Load();
}

void AdManager::ShowRewardedVideo() {
    if (rewardedAd_ && rewardedAd_->IsLoaded()) {
        rewardedAd_->Show();
        return;
    }
    RequestRewardedAd();
    engine().log().Info("Not Ready");
}

// Looks through the whole session, not just the newest number: a reward requests the next
// advertisement while the rewarded one is still open. With 3 open and adSerial_ at 4, this stays
// true until 3 closes.
bool AdManager::showing() const {
    for (const auto& [ad, p] : progress_)
        if (p.opened && !p.finished) return true;
    return false;
}

run::ManagerGame* AdManager::RunManager() const {
    return gameManager.get();
}

// A reward and a close can both ask for a successor. If 3 is rewarded while adSerial_ is 3, number
// 4 is requested; the later close of 3 finds 4 and does nothing.
void AdManager::RequestAfter(int ad) {
    if (ad == adSerial_) RequestRewardedAd();
}

// ---- the advertisement's events ----

void AdManager::HandleRewardedAdLoaded(int) {
    engine().log().Info("HandleRewardedAdLoaded event received");
}

void AdManager::HandleRewardedAdFailedToLoad(int, const std::string& message) {
    engine().log().Info("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void AdManager::HandleRewardedAdOpening(int ad) {
    engine().log().Info("HandleRewardedAdOpening event received");
    Progress& p = progress_[ad];
    if (p.opened || p.finished || p.rewarded) return;
    p.opened = true;
    if (run::ManagerGame* m = RunManager()) m->PauseForAd();
}

void AdManager::HandleRewardedAdFailedToShow(int ad, const std::string& message) {
    engine().log().Info("HandleRewardedAdFailedToShow event received with message: " + message);
    Progress& p = progress_[ad];
    if (p.finished) return;
    // Finished without closed is how the reward handler recognises a failed show.
    p.finished = true;
    if (p.rewarded) return;  // the reward has resumed the game already
    if (run::ManagerGame* m = RunManager()) m->UnPauseFromAd();
}

void AdManager::HandleRewardedAdClosed(int ad) {
    engine().log().Info("HandleRewardedAdClosed event received");
    Progress& p = progress_[ad];
    // Tests closed rather than finished, so a close that follows a failed show still resumes the
    // run and asks for the next advertisement.
    if (p.closed) return;
    p.closed = true;
    p.finished = true;
    if (run::ManagerGame* m = RunManager()) m->UnPauseFromAd();
    RequestAfter(ad);
}

void AdManager::HandleUserEarnedReward(int ad, const core::AdReward&) {
    engine().log().Info("HandleRewardedAdRewarded event received for ");
    Progress& p = progress_[ad];
    // At most one reward per advertisement, and none for one that failed to show.
    bool failedToShow = p.finished && !p.closed;
    if (!p.rewarded && !failedToShow) {
        // Marked before the run manager is called, so a repeated event cannot grant twice. A
        // reward arriving after the close still counts, and toRevive is read now, not when the
        // advertisement was requested.
        p.rewarded = true;
        if (run::ManagerGame* m = RunManager()) {
            if (toRevive)
                m->Revive();
            else
                m->GetBonus();
            m->UnPauseFromAd();
        }
    }
    RequestAfter(ad);
}

}  // namespace services
