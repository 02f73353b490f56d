#pragma once

// The hand-built hill the course tests share: an engine whose scene holds a run manager (there
// for its score), a ground spawner holding the column of grounds, and whatever the test adds.

#include <cstdint>
#include <functional>
#include <string>

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "course/ground_spawner.hpp"
#include "run/manager_game.hpp"
#include "tests/run/run_fixture.hpp"

namespace course::fixture {

inline constexpr float kFrame = 1.0f / 60;
inline constexpr float kRise = 1.4f;  // from one ground of the column to the next

// A normal ground at `y` as the course's helpers find its parts (course/ground_layout.hpp): child
// 0 holds a perfect line with its holder, child 1 a spike holder of three slots, all off.
inline core::GameObject& StandInNormalGround(core::Engine& e, float y, float z = 0) {
    core::GameObject& root = e.CreateObject("normalGround");
    root.SetLocalPosition({0, y, z});
    core::GameObject& lines = e.CreateObject("perfectLines", &root);
    core::GameObject& line = e.CreateObject("perfectLine", &lines);
    line.SetLocalPosition({0, 0.3f, -0.03f});
    e.CreateObject("holder", &line);
    line.SetActive(false);
    core::GameObject& holder = e.CreateObject("spikeHolder", &root);
    for (int i = 0; i < 3; ++i)
        e.CreateObject("spikeSlot" + std::to_string(i), &holder).SetActive(false);
    holder.SetActive(false);
    return root;
}

class CourseScene {
  public:
    struct Options {
        int score = 0;
        // A running spawner builds the hill itself; otherwise it is switched off and only
        // holds the column the test stacks.
        bool spawnerRuns = false;
    };

    explicit CourseScene(uint64_t seed) : engine(store, audio, seed) {}

    // Loads the scene: the manager (switched off: only its score is read), the spawner, then
    // what `dress` adds, in that order.
    void Load(Options options, std::function<void(core::Engine&)> dress) {
        engine.RegisterScene(0, "t", [this, options, dress](core::Engine& e) {
            core::GameObject& m = e.CreateObject("gameManager");
            manager = &m.Add<run::ManagerGame>();
            manager->score = options.score;
            m.SetActive(false);
            core::GameObject& s = e.CreateObject("groundSpawner");
            spawner = &s.Add<GroundSpawner>();
            spawner->gameMan = manager;
            spawner->distanceToNextSpawn = kRise;
            if (!options.spawnerRuns) s.SetActive(false);
            if (dress) dress(e);
        });
        engine.LoadSceneNow(0);
    }

    // Puts a piece on top of the column; a checkpoint ground also joins the checkpoint grounds.
    core::GameObject& Stack(core::GameObject& piece, bool checkpoint = true) {
        spawner->grounds.emplace_back(&piece);
        if (checkpoint) spawner->checkPointGrounds.emplace_back(&piece);
        return piece;
    }

    // Runs frames for this much game time; no pace is set, so it is real time.
    void Advance(double seconds) { run::fixture::Advance(engine, seconds); }

    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine;
    run::ManagerGame* manager = nullptr;
    GroundSpawner* spawner = nullptr;
};

}  // namespace course::fixture
