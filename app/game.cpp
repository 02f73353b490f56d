#include "app/game.hpp"

#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "course/checkpoint.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/perfect_line.hpp"
#include "encounters/purple_star.hpp"
#include "encounters/rare_character.hpp"
#include "platform/house_ad_provider.hpp"
#include "platform/local_leaderboard_provider.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "scenes/run_scene.hpp"
#include "scenes/services_parts.hpp"
#include "services/ad_manager.hpp"
#include "services/google_services_manager.hpp"

namespace app {

bool LoadGameData(const std::string& tuningPath, scenes::GameData& out, std::string& error) {
    scenes::Tuning tuning;
    if (!scenes::LoadTuning(tuningPath, tuning, error)) return false;
    if (!scenes::MakeGameData(tuning, out, error)) {
        error = "the game data " + tuningPath + " is not usable: " + error;
        return false;
    }
    return true;
}

Game::Game(core::ProgressStore& store, core::AudioBackend& audio, uint64_t seed,
           const scenes::GameData& data, const Settings& settings, core::SqliteConnection db)
    : data_(data), settings_(settings), engine_(store, audio, seed) {
    houseAds_ = std::make_unique<platform::HouseAdProvider>(engine_, scenes::HouseAdCards(data_));
    if (settings_.houseAdFailToLoad)
        houseAds_->SetFailure(platform::HouseAdProvider::Failure::Load);
    else if (settings_.houseAdFailToShow)
        houseAds_->SetFailure(platform::HouseAdProvider::Failure::Show);
    leaderboards_ = std::make_unique<platform::LocalLeaderboardProvider>(
        engine_, db,
        std::vector<platform::LocalLeaderboardProvider::Board>{
            {settings_.leaderboardHighscore, scenes::kHighscoreBoardTitle},
            {settings_.leaderboardTumblet, scenes::kTumbletBoardTitle}},
        scenes::BuildLeaderboardScreen);

    engine_.RegisterScene(kRunScene, "run",
                          [this](core::Engine& e) { scenes::BuildRunScene(e, data_); });
    // The home garden is not built yet: its index makes the managers that home makes, then
    // starts a new run, and says so.
    engine_.RegisterScene(kHomeScene, "run", [this](core::Engine& e) {
        e.log().Info("The home garden is not here yet; starting a new run.");
        scenes::AddServiceManagers(e, Services());
        scenes::BuildRunScene(e, data_);
    });
}

Game::~Game() = default;

scenes::ServiceProviders Game::Services() {
    scenes::ServiceProviders services;
    services.ads = houseAds_.get();
    services.leaderboards = leaderboards_.get();
    services.ids = {settings_.googlePlayId, settings_.adUnitId, settings_.leaderboardHighscore,
                    settings_.leaderboardTumblet};
    return services;
}

void Game::Start(int scene) {
    engine_.LoadSceneNow(scene);
}

void Game::Frame(const core::PlatformInput& input, float seconds) {
    engine_.Frame(seconds, input);
    saveNotice_.Update(seconds);
}

nlohmann::json Game::Dump() {
    using nlohmann::json;
    json out;
    out["frame"] = engine_.clock().frameCount;
    out["scene"] = engine_.sceneName();
    out["timeScale"] = engine_.clock().timeScale;

    json store = json::object();
    for (const auto& [key, value] : engine_.store().All()) {
        if (const int* i = std::get_if<int>(&value))
            store[key] = *i;
        else
            store[key] = std::get<std::string>(value);
    }
    // An array, so it can't be mistaken for a saved value of that name.
    store["pending"] = engine_.store().PendingKeys();
    out["store"] = store;

    json log = json::array();
    const auto& lines = engine_.log().Lines();
    for (; logCursor_ < lines.size(); ++logCursor_) log.push_back(lines[logCursor_].text);
    out["log"] = log;

    json controls = json::array();
    // An unnamed control catches the taps of a full-screen window: what lies under it is
    // covered, so only the controls above it are listed.
    for (core::Button* b : engine_.ShownButtons()) {
        if (b->name.empty())
            controls = json::array();
        else
            controls.push_back(b->name);
    }
    out["controls"] = controls;
    json labels = json::object();
    for (core::Label* l : engine_.ShownLabels()) labels[l->gameObject().name] = l->text;
    out["labels"] = labels;

    if (services::AdManager* ads = services::AdManager::Instance()) {
        out["ad"] = {{"loaded", ads->loaded()},
                     {"showing", houseAds_->showing()},
                     {"secondsLeft", houseAds_->secondsLeft()},
                     {"card", houseAds_->cardName()},
                     {"rating", core::AdContentRatingName(ads->rating())}};
    }
    if (services::GoogleServicesManager* games = services::GoogleServicesManager::Instance()) {
        json boards = json::array();
        for (const core::LeaderboardTable& t : leaderboards_->Tables()) {
            json entries = json::array();
            for (const core::LeaderboardEntry& e : t.entries)
                entries.push_back({{"score", e.score}, {"date", core::LeaderboardDate(e.ticks)}});
            boards.push_back({{"id", t.id}, {"title", t.title}, {"entries", entries}});
        }
        out["leaderboard"] = {{"signedIn", games->isConnectedToGoogleServices},
                              {"showing", leaderboards_->showing()},
                              {"boards", boards}};
    }

    if (auto* manager = engine_.FindFirst<run::ManagerGame>()) {
        json r;
        r["score"] = manager->score;
        r["coinCount"] = manager->coinCount;
        r["perfectJumpCount"] = manager->perfectJumpCount;
        r["scoreForPurpleStar"] = manager->scoreForPurpleStar();
        r["rareCharacter"] = manager->rareCharacter();
        r["rareCharacterCaught"] = manager->rareCharacterCaught;
        r["revived"] = manager->revived();
        r["caughtStar"] = manager->caughtStar;
        r["rareCharacterIndex"] = manager->rareCharacterIndex();
        if (encounters::RareCharacter* c = manager->rareCharacterObj.get())
            r["rareCharacterObj"] = {{"active", c->gameObject().activeInHierarchy()},
                                     {"groundIndex", c->groundIndex},
                                     {"caught", c->caught()}};
        if (core::GameObject* star = manager->purpleStarObj.get())
            if (auto* s = star->Get<encounters::PurpleStar>())
                r["purpleStar"] = {{"active", star->activeInHierarchy()},
                                   {"groundIndex", s->groundIndex},
                                   {"caught", s->caught()}};
        if (run::PlayerController* p = manager->player.get()) {
            core::Vec3 at = p->gameObject().position();
            r["player"] = {{"active", p->gameObject().activeInHierarchy()},
                           {"x", at.x},
                           {"y", at.y},
                           {"currentGroundIndex", p->currentGroundIndex()},
                           {"invincible", p->invincible()},
                           {"isJumping", p->isJumping}};
        }
        if (auto* spawner = engine_.FindFirst<course::GroundSpawner>()) {
            r["grounds"] = spawner->grounds.size();
            r["checkPointGrounds"] = spawner->checkPointGrounds.size();
            int slots = 0;
            for (const auto& ground : spawner->checkPointGrounds) {
                core::GameObject* holder = ground ? course::SpikeHolderOf(*ground) : nullptr;
                if (!holder || holder->name != "spikeHolder" || !holder->activeInHierarchy())
                    continue;
                for (int i = 0; i < holder->childCount(); ++i)
                    if (holder->child(i)->activeInHierarchy()) ++slots;
            }
            r["activeSpikeSlots"] = slots;
        }
        json lines = json::array();
        for (course::PerfectLine* line : engine_.FindAll<course::PerfectLine>()) {
            core::Vec3 at = line->gameObject().position();
            lines.push_back({{"x", at.x}, {"y", at.y}});
        }
        r["activePerfectLines"] = lines.size();
        r["perfectLines"] = lines;
        json flags = json::array();
        for (course::Checkpoint* flag : engine_.FindAll<course::Checkpoint>()) {
            json f = {{"name", flag->gameObject().name}, {"y", flag->gameObject().position().y}};
            f["groundIndex"] = flag->groundIndex ? json(*flag->groundIndex) : json(nullptr);
            flags.push_back(f);
        }
        r["flags"] = flags;
        out["run"] = r;
    }
    return out;
}

}  // namespace app
