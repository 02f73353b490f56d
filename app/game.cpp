/*
 * Builds the game around one engine and runs it a frame at a time. The constructor sets up the
 * advertisement and leaderboard providers, then the run recorder, then the two scene builders;
 * Start loads a scene, and Frame passes input through the recorder, the pause handling and the
 * engine in that order. While a replay is being watched, Frame hands everything to it instead.
 * Dump reads the same live objects and turns them into JSON, section by section, and it tolerates
 * managers that the current scene doesn't have.
 */
#include "app/game.hpp"

#include <cstdio>
#include <filesystem>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "core/ui_focus.hpp"
#include "course/checkpoint.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/perfect_line.hpp"
#include "encounters/purple_star.hpp"
#include "encounters/rare_character.hpp"
#include "home/character_menu.hpp"
#include "home/character_movement.hpp"
#include "home/feed_manager.hpp"
#include "home/garden_layout.hpp"
#include "home/gift_pad_windows.hpp"
#include "home/home_manager.hpp"
#include "home/home_window.hpp"
#include "home/store_select.hpp"
#include "home/turtle_movement.hpp"
#include "home/turtle_store.hpp"
#include "onboarding/credits_page_manager.hpp"
#include "onboarding/narration.hpp"
#include "onboarding/num_pad.hpp"
#include "platform/house_ad_provider.hpp"
#include "platform/http_clients.hpp"
#include "platform/local_leaderboard_provider.hpp"
#include "platform/server_leaderboard_provider.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/run_scene.hpp"
#include "scenes/services_parts.hpp"
#include "services/ad_manager.hpp"
#include "services/google_services_manager.hpp"

namespace app {

// Works in two stages, reading the tuning and then building the data from it. An error from the
// first stage is passed on as it is; one from the second gets the file's path put in front of it
// here.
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
           const scenes::GameData& data, const Settings& settings, core::SqliteConnection db,
           std::unique_ptr<core::HttpClient> http)
    : data_(data), settings_(settings), engine_(store, audio, seed) {
    houseAds_ = std::make_unique<platform::HouseAdProvider>(engine_, scenes::HouseAdCards(data_));
    // A failure to load takes precedence when both settings are on, since only one failure can be
    // set this way.
    if (settings_.houseAdFailToLoad)
        houseAds_->SetFailure(platform::HouseAdProvider::Failure::Load);
    else if (settings_.houseAdFailToShow)
        houseAds_->SetFailure(platform::HouseAdProvider::Failure::Show);
    leaderboards_ = std::make_unique<platform::LocalLeaderboardProvider>(
        engine_, db,
        std::vector<platform::LocalLeaderboardProvider::Board>{
            {settings_.leaderboardHighscore, scenes::kHighscoreBoardTitle},
            {settings_.leaderboardTumblet, scenes::kTumbletBoardTitle}},
        [this](core::GameObject& root, const std::vector<core::LeaderboardTable>& boards,
               std::function<void()> close) {
            scenes::BuildLeaderboardScreen(root, boards, std::move(close));
            if (!replayDir_.empty() && std::filesystem::exists(replayDir_ + "/best.replay"))
                scenes::AddWatchBestClimb(root, [this] { WatchBestClimb(); });
        });
    // Has to come after the device's boards are made, because the server's provider is given a
    // reference to them.
    if (!settings_.leaderboardServer.empty()) AddScoreServer(db, std::move(http));

    replayBuild_ = replay::BuildId();
    recorder_ = std::make_unique<replay::Recorder>(engine_, houseAds_.get(), replayBuild_);
    // This builder runs at each load of the run scene, so a recording begins before any of that
    // run's objects are built. The recorder is also told whether the game is paused at that
    // moment.
    RegisterScene(kRunScene, "run", [this](core::Engine& e) {
        recorder_->BeginRun(paused());
        scenes::BuildRunScene(e, data_);
    });
    RegisterScene(kHomeScene, "home", [this](core::Engine& e) {
        scenes::AddServiceManagers(e, Services());
        scenes::HomeExtras extras;
        // Chosen when the scene is built, not when the game is constructed, so a browser set in
        // between is the one used.
        extras.browser = browser_ ? browser_ : &recordingBrowser_;
        extras.giftCodeCoins = settings_.giftCodeCoins;
        extras.giftCodeCreature = settings_.giftCodeCreature;
        scenes::BuildHomeScene(e, data_, homeSession_, extras);
    });
}

Game::~Game() = default;

void Game::AddScoreServer(core::SqliteConnection db, std::unique_ptr<core::HttpClient> http) {
    // A client passed in by the caller wins; the machine's own is made only when there is none.
    http_ = http ? std::move(http) : platform::MakeHttpClient();
    platform::ServerLeaderboardProvider::Config config;
    config.server = settings_.leaderboardServer;
    config.account = {settings_.leaderboardPlayer, settings_.leaderboardToken,
                      settings_.leaderboardName};
    // The game's own copy of the settings is updated first, so the callback receives the complete
    // settings with the new account already in them. Without a callback the account lasts only as
    // long as this object.
    config.keepAccount = [this](const platform::ServerLeaderboardProvider::Account& account) {
        settings_.leaderboardPlayer = account.player;
        settings_.leaderboardToken = account.token;
        settings_.leaderboardName = account.name;
        if (onAccountChanged) onAccountChanged(settings_);
    };
    // The client and the device's boards are passed by reference. Both are declared before this
    // provider in the class, so they are destroyed after it; keep that order. The config is moved
    // from here, so its fields must be filled in before this point.
    serverBoards_ = std::make_unique<platform::ServerLeaderboardProvider>(
        engine_, *http_, *leaderboards_, db, std::move(config),
        [this](core::GameObject& root, const std::vector<core::LeaderboardTable>& boards,
               std::function<void()> close, const platform::ServerLeaderboardProvider::Screen& s) {
            scenes::BuildLeaderboardScreen(root, boards, std::move(close), {s.note, s.watch});
            if (!replayDir_.empty() && std::filesystem::exists(replayDir_ + "/best.replay"))
                scenes::AddWatchBestClimb(root, [this] { WatchBestClimb(); });
        });
    serverBoards_->onReplay = [this](const std::string& text) {
        // A replay that is refused only leaves a warning in the log, which the next dump of the
        // log section will show.
        std::string error;
        if (!Watch(text, error)) engine_.log().Warning("This run can't be watched: " + error);
    };
}

scenes::ServiceProviders Game::Services() {
    scenes::ServiceProviders services;
    // Advertisements go through the recorder's provider rather than straight to the house one, so
    // the recorder stands between the game and its advertisements. The recorder must therefore
    // exist before a home scene is built.
    services.ads = recorder_->adProvider();
    services.leaderboards = serverBoards_
                                ? static_cast<core::LeaderboardProvider*>(serverBoards_.get())
                                : leaderboards_.get();
    services.ids = {settings_.googlePlayId, settings_.adUnitId, settings_.leaderboardHighscore,
                    settings_.leaderboardTumblet};
    return services;
}

// Wraps a scene's builder so that each load makes the pause button first, then the scene, then the
// panel. The panel handle is replaced each time, so Pause and Resume act on the panel of the scene
// built last.
void Game::RegisterScene(int index, const std::string& name, core::Engine::SceneBuilder build) {
    engine_.RegisterScene(index, name, [this, build](core::Engine& e) {
        scenes::BuildPauseButton(e, [this] { Pause(); });
        build(e);
        scenes::PausePanelActions actions;
        actions.resume = [this] { Resume(); };
        // Flips one switch and passes the other on unchanged. The callback is called here and not
        // in SetAudioSwitches, so code that sets the switches directly doesn't set off a save of
        // them.
        actions.toggleSound = [this] {
            SetAudioSwitches(!engine_.soundOn(), engine_.musicOn());
            if (onSwitchesChanged) onSwitchesChanged();
        };
        actions.toggleMusic = [this] {
            SetAudioSwitches(engine_.soundOn(), !engine_.musicOn());
            if (onSwitchesChanged) onSwitchesChanged();
        };
        // Resuming comes first because the pause belongs to the engine, not the scene: otherwise
        // the home scene would be built while paused and open with its panel showing.
        actions.returnHome = [this] {
            Resume();
            engine_.LoadScene(kHomeScene);
        };
        actions.quit = [this] { quitRequested_ = true; };
        panel_ = scenes::BuildPausePanel(e, actions);
        // A scene can be loaded while the game is already paused. Pause would then return early
        // and never show this new panel, so it is shown here.
        if (paused()) panel_.root->SetActive(true);
    });
}

void Game::Start(int scene) {
    engine_.LoadSceneNow(scene);
}

// The id is held both here and in the recorder, so the two have to change together.
void Game::SetReplayBuild(const std::string& build) {
    replayBuild_ = build;
    recorder_->SetBuild(build);
}

void Game::Frame(const core::PlatformInput& platformInput, float seconds) {
    // The replay takes the whole frame: the engine, the recorder and the save notice of the real
    // game are not advanced, and the frame's length is ignored.
    if (watch_) return WatchFrame(platformInput);
    core::PlatformInput input = platformInput;
    // A replay plays every frame at the fixed step.
    if (seconds != kFixedStep) recorder_->Abandon();
    // The recorder gets the input before any pause request is acted on and before the engine uses
    // it. AfterFrame closes the same frame below, so the two calls must stay paired around the
    // engine's frame.
    recorder_->BeforeFrame(input);
    if (input.focusLost) Pause();
    // The toggle is tested before the back button and excludes it. If a paused game received both
    // in one frame and they were handled separately, the order could matter; this way the state
    // changes just once.
    if (input.togglePause) {
        if (paused())
            Resume();
        else
            Pause();
    } else if (input.back && paused()) {
        Resume();
    }
    // Called while paused as well, which is what lets the pause panel's own buttons react and end
    // the pause.
    engine_.Frame(seconds, input);
    saveNotice_.Update(seconds);
    // Runs after the engine's frame, so a Quit pressed during that frame is already seen. The
    // saved best is compared strictly with the one from before the run: with 40 before, a saved 40
    // is no new best, but 41 is.
    if (recorder_->AfterFrame(quitRequested_))
        KeepRun(recorder_->finished(),
                engine_.store().GetInt(keys::kHighscore) > recorder_->bestBefore());
}

void Game::Pause() {
    // Pausing twice changes nothing, so a lost focus during a pause is harmless.
    if (paused()) return;
    engine_.SetPaused(true);
    // The switches can change while the panel is hidden, so their look is refreshed each time it
    // opens. Before the first scene is built there is no panel root, hence the check below.
    panel_.ShowSwitches(engine_.soundOn(), engine_.musicOn());
    if (panel_.root) panel_.root->SetActive(true);
}

void Game::Resume() {
    if (!paused()) return;
    engine_.SetPaused(false);
    if (panel_.root) panel_.root->SetActive(false);
}

// The engine and the panel each show or apply the switches on their own, so both are told; leaving
// out the panel would make it show the old state until the next pause.
void Game::SetAudioSwitches(bool soundOn, bool musicOn) {
    engine_.SetAudioSwitches(soundOn, musicOn);
    panel_.ShowSwitches(soundOn, musicOn);
}

// ---- dump ----

nlohmann::json Game::Dump() {
    using nlohmann::json;
    using Section = std::optional<json> (*)(Game&);
    // One entry per top-level field of `dump` (the README's table); a section that has nothing
    // to show (no run manager, no advertisement manager, ...) is left out.
    static const std::pair<const char*, Section> kSections[] = {
        {"frame", [](Game& g) -> std::optional<json> { return g.engine_.clock().frameCount; }},
        {"scene", [](Game& g) -> std::optional<json> { return g.engine_.sceneName(); }},
        {"timeScale", [](Game& g) -> std::optional<json> { return g.engine_.clock().timeScale; }},
        {"paused", [](Game& g) -> std::optional<json> { return g.paused(); }},
        {"audio", [](Game& g) { return g.DumpAudio(); }},
        {"focus",
         [](Game& g) -> std::optional<json> {
             // With nothing focused the field is still there, holding null, unlike a section that
             // is left out.
             core::Button* focused = g.engine_.focus().Focused();
             return focused ? json(focused->name()) : json(nullptr);
         }},
        {"store", [](Game& g) { return g.DumpStore(); }},
        {"log", [](Game& g) { return g.DumpLog(); }},
        {"controls", [](Game& g) { return g.DumpControls(); }},
        {"labels", [](Game& g) { return g.DumpLabels(); }},
        {"ad", [](Game& g) { return g.DumpAd(); }},
        {"leaderboard", [](Game& g) { return g.DumpLeaderboard(); }},
        {"leaderboards", [](Game& g) { return g.DumpScoreServerSection(); }},
        {"run", [](Game& g) { return g.DumpRun(); }},
        {"home", [](Game& g) { return g.DumpHomeSection(); }},
    };
    // Watching a stored run shows the run's own view, and the score server beside it.
    if (watch_) {
        json out = DumpWatch();
        if (std::optional<json> server = DumpScoreServerSection()) out["leaderboards"] = *server;
        return out;
    }
    json out;
    // A section's function returns nullopt to have its field left out. They run in table order,
    // which matters little to a reader, as this JSON type keeps its keys sorted.
    for (const auto& [name, make] : kSections)
        if (std::optional<json> section = make(*this)) out[name] = std::move(*section);
    return out;
}

std::optional<nlohmann::json> Game::DumpAudio() {
    const core::AudioBackend::State audio = engine_.audio().DeviceState();
    return audio == core::AudioBackend::State::Running     ? "running"
           : audio == core::AudioBackend::State::Suspended ? "suspended"
                                                           : "none";
}

std::optional<nlohmann::json> Game::DumpStore() {
    using nlohmann::json;
    // Made an object up front so that an empty store prints as {} and not as null.
    json store = json::object();
    for (const auto& [key, value] : engine_.store().All()) {
        // What isn't an int is taken to be a string. If the value type gained a third alternative,
        // std::get would throw here until this branch handled it.
        if (const int* i = std::get_if<int>(&value))
            store[key] = *i;
        else
            store[key] = std::get<std::string>(value);
    }
    // An array, so it can't be mistaken for a saved value of that name.
    store["pending"] = engine_.store().PendingKeys();
    return store;
}

std::optional<nlohmann::json> Game::DumpLog() {
    nlohmann::json log = nlohmann::json::array();
    const auto& lines = engine_.log().Lines();
    for (; logCursor_ < lines.size(); ++logCursor_) log.push_back(lines[logCursor_].text);
    return log;
}

std::optional<nlohmann::json> Game::DumpControls() {
    nlohmann::json controls = nlohmann::json::array();
    // An unnamed control catches the taps of a full-screen window: what lies under it is
    // covered, so only the controls above it are listed.
    for (core::Button* b : engine_.ShownButtons()) {
        // Emptying the list works because the covered buttons come earlier: A, B, an unnamed one
        // and then C leaves just C.
        if (b->name().empty())
            controls = nlohmann::json::array();
        else
            controls.push_back(b->name());
    }
    return controls;
}

std::optional<nlohmann::json> Game::DumpLabels() {
    nlohmann::json labels = nlohmann::json::object();
    // Keyed by object name, so when several shown labels share a name the last one's text is kept.
    for (core::Label* l : engine_.ShownLabels()) labels[l->gameObject().name] = l->text;
    return labels;
}

std::optional<nlohmann::json> Game::DumpAd() {
    services::AdManager* ads = services::AdManager::Instance();
    // The manager decides whether the section exists, though most of its fields are read from the
    // house provider, which lives as long as the game.
    if (!ads) return std::nullopt;
    return nlohmann::json{{"loaded", ads->loaded()},
                          {"showing", houseAds_->showing()},
                          {"secondsLeft", houseAds_->secondsLeft()},
                          {"card", houseAds_->cardName()},
                          {"rating", core::AdContentRatingName(ads->rating())}};
}

std::optional<nlohmann::json> Game::DumpLeaderboard() {
    using nlohmann::json;
    services::GoogleServicesManager* games = services::GoogleServicesManager::Instance();
    if (!games) return std::nullopt;
    json boards = json::array();
    for (const core::LeaderboardTable& t :
         serverBoards_ ? serverBoards_->Tables() : leaderboards_->Tables()) {
        json entries = json::array();
        for (const core::LeaderboardEntry& e : t.entries) {
            // An entry without a date of its own has one worked out from its ticks. The optional
            // fields below are added only when they carry something; a rank of 0 counts as none.
            json entry = {{"score", e.score},
                          {"date", e.date.empty() ? core::LeaderboardDate(e.ticks) : e.date}};
            if (e.rank > 0) entry["rank"] = e.rank;
            if (!e.name.empty()) entry["name"] = e.name;
            if (!e.run.empty()) entry["run"] = e.run;
            if (e.own) entry["own"] = true;
            entries.push_back(entry);
        }
        json board = {{"id", t.id}, {"title", t.title}, {"entries", entries}};
        // The player's own rank comes from the first of the own entries and is absent when there
        // are none.
        if (!t.own.empty()) board["ownRank"] = t.own.front().rank;
        boards.push_back(board);
    }
    return json{{"signedIn", games->isConnectedToGoogleServices},
                {"showing", serverBoards_ ? serverBoards_->showing() : leaderboards_->showing()},
                {"boards", boards}};
}

std::optional<nlohmann::json> Game::DumpScoreServerSection() {
    if (!serverBoards_) return std::nullopt;
    return DumpScoreServer();
}

std::optional<nlohmann::json> Game::DumpRun() {
    using nlohmann::json;
    auto* manager = engine_.FindFirst<run::ManagerGame>();
    // Outside a run there is no manager, and the whole section is dropped. The objects it refers
    // to may be missing on their own, so each is checked before its part is written.
    if (!manager) return std::nullopt;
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
        // The creature the player is dressed as: the one whose picture its body shows.
        int dressed = -1;
        // Compares the body's picture with each creature's. It stays -1 when nothing matches or
        // when the info or the body is missing; if two creatures shared a picture, the later index
        // would win.
        for (int i = 0; manager->info && manager->playerBody && i < manager->info->Count(); ++i)
            if (manager->playerBody->image == manager->info->characterSprites[i]) dressed = i;
        r["player"]["character"] = dressed;
    }
    if (auto* spawner = engine_.FindFirst<course::GroundSpawner>()) {
        r["grounds"] = spawner->grounds.size();
        r["checkPointGrounds"] = spawner->checkPointGrounds.size();
        int slots = 0;
        for (const auto& ground : spawner->checkPointGrounds) {
            core::GameObject* holder = ground ? course::SpikeHolderOf(*ground) : nullptr;
            // Hidden holders are passed over whole, so their spikes don't count whatever their own
            // state. A visible holder with five children, three of them active, adds 3.
            if (!holder || holder->name != "spikeHolder" || !holder->activeInHierarchy()) continue;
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
        // A flag without a ground keeps the field as null, so it can be told from one at index 0.
        f["groundIndex"] = flag->groundIndex ? json(*flag->groundIndex) : json(nullptr);
        flags.push_back(f);
    }
    r["flags"] = flags;
    return r;
}

std::optional<nlohmann::json> Game::DumpHomeSection() {
    auto* manager = engine_.FindFirst<home::HomeManager>();
    if (!manager) return std::nullopt;
    nlohmann::json home = DumpHome(*manager);
    // The garden's own view of the advertisement, beside the session-wide one.
    if (services::AdManager* ads = services::AdManager::Instance())
        home["ad"] = {{"loaded", ads->loaded()}, {"showing", houseAds_->showing()}};
    return home;
}

// The score server's side; the account's token is never part of it.
nlohmann::json Game::DumpScoreServer() {
    // Uses the server's provider without a check; DumpScoreServerSection makes sure that there is
    // one before calling.
    return {{"signedIn", serverBoards_->online()},
            {"pending", serverBoards_->pending()},
            {"lastError", serverBoards_->lastError()},
            {"watching", watching()}};
}

nlohmann::json Game::DumpHome(home::HomeManager& manager) {
    using nlohmann::json;
    // A coin's place in the `tap` command's screen coordinates, while it can still be tapped.
    auto coinAt = [this](const core::Ref<core::GameObject>& indicator) -> json {
        // Gives null as soon as a link is missing: no indicator, no coin, no tap area, or an area
        // that isn't live. The callers then leave the coin field out.
        core::GameObject* coin = indicator ? home::CoinOf(*indicator) : nullptr;
        auto* area = coin ? coin->Get<core::Collider>() : nullptr;
        if (!area || !area->IsLive()) return nullptr;
        core::Vec2 at = engine_.WorldToScreen(coin->position());
        return {{"x", at.x}, {"y", at.y}};
    };
    json h;
    h["windowOpened"] = manager.windowOpened();
    h["charactersUnlocked"] = manager.charactersUnlocked;
    json characters = json::array();
    for (const auto& ref : manager.characters) {
        home::CharacterMovement* c = ref.get();
        if (!c) continue;
        core::Vec3 at = c->gameObject().position();
        json one = {{"index", c->index},
                    {"level", c->level},
                    {"subExp", c->subExp},
                    {"expMax", c->expMax},
                    {"totalExp", c->totalExp},
                    {"groundLevel", c->groundLevel},
                    {"x", at.x},
                    {"y", at.y}};
        // The middle of its tap area, where `tap X Y` finds the creature.
        core::GameObject& self = c->gameObject();
        // The child count is checked before the body is fetched by its fixed position, so a
        // creature without that child just gets no screen field.
        if (self.childCount() > home::GardenCreatureLayout::kBody) {
            core::GameObject& body = *self.child(home::GardenCreatureLayout::kBody);
            core::Vec2 offset =
                body.Get<core::Collider>() ? body.Get<core::Collider>()->offset() : core::Vec2{};
            // The offset is in the body's own space, so it goes through the body's transform
            // before it is turned into screen coordinates. A body without a collider uses its own
            // origin.
            core::Vec2 tap = engine_.WorldToScreen(body.TransformPoint({offset.x, offset.y, 0}));
            one["screen"] = {{"x", tap.x}, {"y", tap.y}};
        }
        if (json coin = coinAt(c->toCollect); !coin.is_null()) one["coin"] = coin;
        characters.push_back(one);
    }
    h["characters"] = characters;
    json turtles = json::array();
    for (size_t i = 0; i < manager.turtles.size(); ++i) {
        home::TurtleMovement* t = manager.turtles[i].get();
        if (!t) continue;
        // This index is the place in the manager's list, so it stays the same when an earlier
        // turtle is missing and skipped. A creature's index above comes from the creature itself.
        json one = {{"index", i},
                    {"active", t->gameObject().activeInHierarchy()},
                    {"groundLevel", t->groundLevel},
                    {"x", t->gameObject().position().x}};
        if (json coin = coinAt(t->toCollect); !coin.is_null()) one["coin"] = coin;
        turtles.push_back(one);
    }
    h["turtles"] = turtles;
    // These defaults keep the narrator field present without a narration; the sentence count
    // appears only with one.
    json narrator = {{"active", false}, {"lineCount", 0}, {"text", ""}};
    if (onboarding::Narration* n = manager.narration.get())
        narrator = {{"active", n->gameObject().activeInHierarchy()},
                    {"lineCount", n->lineCount},
                    {"sentences", n->sentences.size()},
                    {"text", n->current()}};
    h["narrator"] = narrator;
    // The feeding manager switches itself off before the first catch; it is found even then.
    home::FeedManager* feed = nullptr;
    if (core::GameObject* root = engine_.FindRoot("feedManager"))
        feed = root->Get<home::FeedManager>();
    if (feed) {
        h["feedInterval"] = feed->feedInterval();
        h["timerText"] = feed->timerText ? json(feed->timerText->text) : json("");
        h["feedButton"] = feed->feedButton && feed->feedButton->activeInHierarchy();
        h["countdown"] = feed->nextFeedText && feed->nextFeedText->activeInHierarchy();
    }
    DumpMenus(h);
    return h;
}

void Game::DumpMenus(nlohmann::json& h) {
    using nlohmann::json;
    // Looks up a behaviour on a named root object, giving null if either is missing. The second
    // argument is never read: its type alone tells the lambda which T to fetch, which is why the
    // callers pass a cast nullptr.
    auto behaviour = [this]<class T>(const char* root, T*) -> T* {
        core::GameObject* o = engine_.FindRoot(root);
        return o ? o->Get<T>() : nullptr;
    };
    h["selectedCharacter"] = engine_.store().GetInt(keys::kSelectedCharacter);
    if (auto* menu = behaviour("characterMenu", static_cast<home::CharacterMenu*>(nullptr))) {
        h["charSelectionPgCount"] = menu->charSelectionPgCount;
        h["charSelectionOpen"] = menu->charSelectionWindow && menu->charSelectionWindow->isOpen();
    }
    if (auto* store = behaviour("turtleStore", static_cast<home::TurtleStore*>(nullptr))) {
        h["storePgCount"] = store->storePgCount;
        h["storeOpen"] = store->storeWindow && store->storeWindow->isOpen();
        h["turtlePrice"] = store->turtlePrice();
        json items = json::array();
        for (const auto& ref : store->storeItems) {
            home::StoreSelect* item = ref.get();
            if (!item) continue;
            // White stands in for an item without a price label, so the colour field is always a
            // valid string.
            core::Color c = item->price ? item->price->style.color : core::colors::White;
            char hex[8];
            // Adding 0.5 rounds to the nearest step: a channel of 0.5 gives 127.5, then 128,
            // printed as 80. The buffer holds exactly the hash sign, six digits and the closing
            // null, which fits channels from 0 to 1.
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(c.r * 255 + 0.5f),
                          static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
            items.push_back({{"index", item->index},
                             {"owned", item->bought && item->bought->activeSelf()},
                             {"priceText", item->price ? item->price->text : ""},
                             {"priceColor", hex}});
        }
        h["storeItems"] = items;
        h["buyWindow"] = store->buyWindow() != nullptr;
    }
    // The credits keep their page while the window is shut, so they are looked up even then.
    if (core::GameObject* ui = engine_.FindRoot("canvas"))
        for (int i = 0; i < ui->childCount(); ++i)
            if (auto* pages = ui->child(i)->Get<onboarding::CreditsPageManager>())
                h["creditsPage"] = pages->pageNum;
    // Pad 1 is the first window and pad 2 the second. A window already marked destroyed is
    // skipped, and if both were open the second would overwrite the first.
    if (auto* pads = behaviour("giftPads", static_cast<home::GiftPadWindows*>(nullptr))) {
        // The open pad's presses so far; its code is never shown.
        for (core::GameObject* w : {pads->clonedFreeWindow(), pads->clonedFreeWindow2()})
            if (w && !w->destroyed())
                if (auto* pad = w->Get<onboarding::NumPad>())
                    h["numPad"] = {{"pad", w == pads->clonedFreeWindow() ? 1 : 2},
                                   {"inputCount", pad->inputCount()}};
    }
}

}  // namespace app
