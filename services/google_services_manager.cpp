#include "services/google_services_manager.hpp"

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "core/single_instance.hpp"

namespace services {

core::Ref<GoogleServicesManager> GoogleServicesManager::instance_;

GoogleServicesManager* GoogleServicesManager::Instance() {
    return instance_.get();
}

core::Ref<GoogleServicesManager> GoogleServicesManager::ReplaceInstance(
    core::Ref<GoogleServicesManager> next) {
    core::Ref<GoogleServicesManager> previous = instance_;
    instance_ = next;
    return previous;
}

void GoogleServicesManager::Awake() {
    core::KeepSingleInstance(instance_, *this);
}

void GoogleServicesManager::OpenLeaderboard() {
    if (!isConnectedToGoogleServices || !provider) return;
    provider->ShowLeaderboardUI();
}

// A report the provider turns down is not retried: the next report of the same kind carries the
// newer value. (The local boards keep a row the disk refuses with the pending progress.)
void GoogleServicesManager::SubmitHighscoreToLeaderboard() {
    if (!isConnectedToGoogleServices || !provider) return;
    provider->ReportScore(engine().store().GetInt(keys::kHighscore), leaderboard_highscore,
                          [](bool, const std::string&) {});
}

void GoogleServicesManager::SubmitTumbletsToLeaderboard(int unlockedCharacterCount) {
    if (!isConnectedToGoogleServices || !provider) return;
    provider->ReportScore(unlockedCharacterCount, leaderboard_tumblet,
                          [](bool, const std::string&) {});
}

}  // namespace services
