// A kill at each write of a scripted session: the session is played once to learn its commits,
// then again for each commit with the save stopped at it, as a kill there would stop it. After
// a restart every action the session made is whole or absent: the save holds what it held at
// the end of some frame of the first play, and a feeding counts with everything it gives.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/script.hpp"
#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "tests/app/game_process.hpp"
#include "tests/run/run_fixture.hpp"

namespace {

using nlohmann::json;
using testing_support::TempDir;

// 2026-06-01 12:00 local: the clock every play starts from, so each plays the same.
constexpr uint64_t kStartTicks = 639'159'120'000'000'000ULL;

// What the save file holds: every key, and the leaderboard rows.
std::string SavedState(core::SqliteStore& store) {
    std::string state;
    for (const auto& [key, value] : store.All()) {
        state += key + "=";
        if (const int* n = std::get_if<int>(&value))
            state += std::to_string(*n);
        else
            state += "\"" + std::get<std::string>(value) + "\"";
        state += ";";
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(store.Connection().get(),
                           "SELECT board, score FROM leaderboard ORDER BY id", -1, &rows,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW)
            state += std::string("|") +
                     reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)) + ":" +
                     std::to_string(sqlite3_column_int64(rows, 1));
    }
    sqlite3_finalize(rows);
    return state;
}

// Drives one play: script lines, and the dump to choose the next ones by.
class Player {
  public:
    Player(app::Game& game, std::function<void()> afterFrame) : game_(game) {
        hooks_.runFrame = [this, afterFrame](const core::PlatformInput& input) {
            game_.Frame(input);
            afterFrame();
            return true;
        };
    }
    void Run(const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream out, err;
        app::RunScript(in, out, err, game_, hooks_);
    }
    json Dump() { return game_.Dump(); }

  private:
    app::Game& game_;
    app::ScriptHooks hooks_;
};

void TapAt(Player& p, const json& at) {
    p.Run("tap " + std::to_string(at.at("x").get<double>()) + " " +
          std::to_string(at.at("y").get<double>()) + "\n");
}

void PressCode(Player& p, const std::string& code) {
    for (char digit : code) p.Run(std::string("press ") + digit + "\n");
}

// Climbs as a player would (close the spotted window, reach the rare creature, catch it) until
// the fall.
void ClimbUntilTheFall(Player& p, bool catchIt) {
    for (int step = 0; step < 1500; ++step) {
        p.Run("frames 6\n");
        json d = p.Dump();
        if (!d.contains("run")) return;
        bool window = false;
        for (const char* close : {"CloseSpottedWindow", "ClosePurpleStarWindow"}) {
            for (const json& control : d.at("controls")) {
                if (control != close) continue;
                p.Run(std::string("press ") + close + "\n");
                window = true;
            }
        }
        if (window) continue;
        const json& run = d.at("run");
        const json& player = run.at("player");
        if (!player.at("active").get<bool>()) return;
        if (player.at("isJumping").get<bool>()) continue;
        const json& creature = run.at("rareCharacterObj");
        bool above =
            !creature.at("active").get<bool>() ||
            creature.at("groundIndex").get<int>() > player.at("currentGroundIndex").get<int>();
        if (!catchIt || run.at("rareCharacterCaught").get<bool>() || above) p.Run("tap\n");
    }
}

// The tutorial run on its own: its start, the first catch, the fall.
void TutorialRun(Player& p) {
    p.Run("frames 1\n");
    ClimbUntilTheFall(p, true);
    p.Run("wait 1\n");
}

// The garden: the catch announced, the period's coins handed out and collected, a feeding, a
// turtle bought, both gifts.
void Garden(Player& p) {
    // The splash first, then the garden in view.
    p.Run("frames 3\nwait 4\n");
    for (int i = 0; i < 12 && p.Dump().at("home").at("narrator").at("active").get<bool>(); ++i)
        p.Run("tap 270 110\n");
    json home = p.Dump().at("home");
    for (const json& creature : home.at("characters"))
        if (creature.contains("coin")) TapAt(p, creature.at("coin"));
    for (const json& turtle : home.at("turtles"))
        if (turtle.contains("coin")) TapAt(p, turtle.at("coin"));
    p.Run("wait 2\npress Feed\nwait 7\n");
    p.Run("press OpenStoreWindow\nwait 1\n");
    for (const json& item : p.Dump().at("home").value("storeItems", json::array())) {
        if (item.at("owned").get<bool>()) continue;
        p.Run("press StoreItem" + std::to_string(item.at("index").get<int>()) + "\n");
        break;
    }
    p.Run("press Buy\nwait 1\npress CloseStoreWindow\nwait 1\n");
    p.Run("press OpenFreeWindow\nwait 1\n");
    PressCode(p, app::Settings{}.giftCodeCoins);
    p.Run("wait 2\npress OpenFreeWindow2\nwait 1\n");
    PressCode(p, app::Settings{}.giftCodeCreature);
    p.Run("wait 2\n");
}

// From the garden into a run with the rare creature out at once, a fall before it is caught, a
// paid revive, and the next fall with its best score and leaderboard row.
void RunFromTheGarden(Player& p) {
    p.Run("frames 3\npress StartGame\nwait 1\n");
    ClimbUntilTheFall(p, false);
    p.Run("wait 1\npress PayToRevive\nwait 2\n");
    ClimbUntilTheFall(p, false);
    p.Run("wait 1\n");
}

// A frame may hold two actions of its own (the garden's start-up announces a catch and the
// character menu saves the selection), and a kill between them is no harm, but the frame-end
// states can't tell it from a half action. So a session starts from a save that holds already
// what such a second action writes again, and no frame of it changes two unrelated things.
struct Session {
    const char* name;
    int scene;
    std::vector<std::pair<std::string, core::ProgressStore::Value>> save;
    void (*play)(Player&);
};

void PrintTo(const Session& session, std::ostream* out) {
    *out << session.name;
}

const Session kSessions[] = {
    {"TutorialRun", app::kRunScene, {{keys::Character(0), 2}}, TutorialRun},
    {"Garden",
     app::kHomeScene,
     {{keys::kSelectedCharacter, 0},
      {keys::Character(0), 6},
      {keys::Character(3), 1},
      {keys::Turtle(0), 1},
      {keys::kNarration, keys::narration::kFed},
      {keys::kCaught, 3},
      {keys::kAge, 19},
      {keys::kCoinCount, 2147481000}},
     Garden},
    {"RunFromTheGarden",
     app::kHomeScene,
     {{keys::kSelectedCharacter, 0},
      {keys::Character(0), 6},
      {keys::kNarration, keys::narration::kDone},
      {keys::kAge, 19},
      {keys::kPurpleStar, 5},
      {keys::kCoinCount, 900},
      {keys::kFedTime, std::to_string(kStartTicks)}},
     RunFromTheGarden},
};

class SaveKillTest : public ::testing::TestWithParam<Session> {
  protected:
    // Plays the session on a save in `dir`, failing every commit from the `failFrom`th on (0:
    // none), and calls `afterFrame` with the store after every frame. The number of commits the
    // play asked for.
    int Play(const TempDir& dir, int failFrom,
             const std::function<void(core::SqliteStore&)>& afterFrame) {
        auto opened = core::SqliteStore::Open(dir.path);
        EXPECT_TRUE(opened.store) << opened.error;
        if (!opened.store) return 0;
        core::SqliteStore& store = *opened.store;
        store.SetErrorSink([](const std::string&) {});
        for (const auto& [key, value] : GetParam().save) {
            if (const int* n = std::get_if<int>(&value))
                store.SetInt(key, *n);
            else
                store.SetString(key, std::get<std::string>(value));
        }
        int commits = 0;
        store.SetCommitCheck([&] { return ++commits < failFrom || failFrom == 0; });
        core::NullAudioBackend audio;
        {
            app::Game game(store, audio, 3, run::fixture::SharedGameData(), {}, store.Connection());
            game.engine().clock().SetLocalBase(kStartTicks);
            game.Start(GetParam().scene);
            afterFrame(store);
            Player player(game, [&] { afterFrame(store); });
            GetParam().play(player);
        }
        return commits;
    }
};

TEST_P(SaveKillTest, EveryActionIsWholeOrAbsentAfterAKillAtAnyCommit) {
    // ---- the play that sets the standard ----
    std::set<std::string> frameEnds;
    int commits = 0;
    std::string initial, final;
    {
        TempDir dir;
        commits = Play(dir, 0, [&](core::SqliteStore& store) {
            const std::string state = SavedState(store);
            if (initial.empty()) initial = state;
            final = state;
            frameEnds.insert(state);
        });
    }
    ASSERT_GE(commits, 3) << "the session saved almost nothing";
    ASSERT_NE(initial, final) << "the session changed nothing";

    // ---- a kill at each commit in turn ----
    for (int kill = 1; kill <= commits; ++kill) {
        TempDir dir;
        Play(dir, kill, [](core::SqliteStore&) {});
        auto reopened = core::SqliteStore::Open(dir.path);
        ASSERT_TRUE(reopened.store) << reopened.error;
        core::SqliteStore& store = *reopened.store;
        const std::string state = SavedState(store);
        EXPECT_TRUE(frameEnds.count(state))
            << "killed at commit " << kill << " of " << commits
            << ", the save holds a state no frame of the session ended in:\n"
            << state;
        // A feeding is saved with everything it gives, though its animation plays on after.
        const std::string fed = store.GetString(keys::kFedTime);
        const auto seeded = [&](const std::string& key) -> const core::ProgressStore::Value* {
            for (const auto& [k, v] : GetParam().save)
                if (k == key) return &v;
            return nullptr;
        };
        const auto* fedBefore = seeded(keys::kFedTime);
        if (store.HasKey(keys::kFedTime) &&
            (!fedBefore || std::get<std::string>(*fedBefore) != fed)) {
            EXPECT_EQ(store.GetInt(keys::kSetupCoinToCollect), 0) << "killed at commit " << kill;
            for (const auto& [key, value] : GetParam().save) {
                if (key.rfind("Character", 0) != 0 || key == keys::kCharacterToCollect) continue;
                EXPECT_EQ(store.GetInt(key), std::get<int>(value) + 1)
                    << key << ", killed at commit " << kill << " of " << commits;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SaveKillTest, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
