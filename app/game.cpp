#include "app/game.hpp"

#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "course/checkpoint.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/perfect_line.hpp"
#include "encounters/purple_star.hpp"
#include "encounters/rare_character.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "scenes/run_scene.hpp"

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
           const scenes::GameData& data)
    : data_(data), engine_(store, audio, seed) {
    engine_.RegisterScene(kRunScene, "run",
                          [this](core::Engine& e) { scenes::BuildRunScene(e, data_); });
    // The home garden is not built yet: its index starts a new run, and says so.
    engine_.RegisterScene(kHomeScene, "run", [this](core::Engine& e) {
        e.log().Info("The home garden is not here yet; starting a new run.");
        scenes::BuildRunScene(e, data_);
    });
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
    for (core::Button* b : engine_.ShownButtons()) controls.push_back(b->name);
    out["controls"] = controls;
    json labels = json::object();
    for (core::Label* l : engine_.ShownLabels()) labels[l->gameObject().name] = l->text;
    out["labels"] = labels;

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
