#pragma once

// A hand-built hill for the course tests: a spawner with small stand-in templates whose root
// names say what each piece is, and a manager that is only there for its score.

#include <array>
#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "course/boulder.hpp"
#include "course/ground.hpp"
#include "course/ground_spawner.hpp"
#include "run/manager_game.hpp"

namespace course::fixture {

inline constexpr float kStepRise = 1.4f;
inline constexpr float kFrame = 1.0f / 60;
inline const std::array<std::string, 6> kHazards = {
    "spikeGround",         "spikeGroundHard",     "movingSpike",
    "shakingSpikeGround", "shakingSpikeGround2", "crazySpikeGround"};

inline core::Template Bare(const std::string& name) {
    return {name, [](core::GameObject&) {}};
}

// A step with a plant and three coins under a "coins" holder, all off until placed.
inline core::Template NormalGround() {
    return {"normalGround", [](core::GameObject& root) {
                core::Engine& e = root.engine();
                auto& ground = root.Add<Ground>();
                core::GameObject& plant = e.CreateObject("plant", &root);
                plant.SetActive(false);
                core::GameObject& coins = e.CreateObject("coins", &root);
                coins.SetLocalPosition({0, 1.32f, 0});
                core::Ref<core::GameObject> coin[3];
                for (int i = 0; i < 3; ++i) {
                    core::GameObject& c = e.CreateObject("coin", &coins);
                    c.tag = "Coin";
                    coin[i] = &c;
                }
                coins.SetActive(false);
                ground.plant = &plant;
                ground.coins = &coins;
                ground.coin1 = coin[0];
                ground.coin2 = coin[1];
                ground.coin3 = coin[2];
            }};
}

// A closed step: caps and a perfect line under its first child.
inline core::Template ClosedGround() {
    return {"closedGround",
            [](core::GameObject& root) {
                core::Engine& e = root.engine();
                core::GameObject& top = e.CreateObject("top", &root);
                e.CreateObject("capLeft", &top);
                e.CreateObject("capRight", &top);
                e.CreateObject("perfectLine", &top).SetActive(false);
            },
            false};
}

class SpawnerScene {
  public:
    explicit SpawnerScene(uint64_t seed, int score = 0) : engine(store, audio, seed) {
        engine.RegisterScene(0, "t", [this, score](core::Engine& e) {
            core::GameObject& m = e.CreateObject("gameManager");
            manager = &m.Add<run::ManagerGame>();
            manager->score = score;
            m.SetActive(false);  // only its score is read here

            core::GameObject& s = e.CreateObject("groundSpawner");
            spawner = &s.Add<GroundSpawner>();
            spawner->gameMan = manager;
            spawner->distanceToNextSpawn = kStepRise;
            spawner->normalGround = NormalGround();
            spawner->closedGround = ClosedGround();
            core::Template* hazards[] = {&spawner->spikeGround,         &spawner->spikeGroundHard,
                                         &spawner->movingSpike,         &spawner->shakingSpikeGround,
                                         &spawner->shakingSpikeGround2, &spawner->crazySpikeGround};
            for (size_t i = 0; i < kHazards.size(); ++i) *hazards[i] = Bare(kHazards[i]);
            spawner->groundWithSign = Bare("groundWithSign");
            core::Ref<GroundSpawner> self(spawner);
            spawner->boulderToSpawn = {"boulder", [self](core::GameObject& root) {
                                           root.Add<Boulder>().ground = self;
                                       }};
            for (int i = 0; i < 3; ++i) {
                core::GameObject& piece = e.Instantiate(
                    spawner->normalGround,
                    {0, kStepRise * static_cast<float>(i), 0.1f * static_cast<float>(i)});
                spawner->grounds.emplace_back(&piece);
                spawner->checkPointGrounds.emplace_back(&piece);
            }
        });
        engine.LoadSceneNow(0);
    }

    // Runs frames for this much game time (no manager sets the pace, so it is real time).
    void Advance(double seconds) {
        double until = engine.clock().time + seconds;
        while (engine.clock().time + 1e-6 < until) engine.Frame(kFrame, {});
    }
    // The start-up spawns five steps, 0.1 s apart.
    void FinishInitialSpawn() { Advance(0.4); }

    // One spawn; the names of the pieces it placed.
    std::vector<std::string> Spawn() {
        size_t before = spawner->grounds.size();
        spawner->SpawnGround();
        std::vector<std::string> names;
        for (size_t i = before; i < spawner->grounds.size(); ++i)
            names.push_back(spawner->grounds[i]->name);
        return names;
    }

    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine;
    run::ManagerGame* manager = nullptr;
    GroundSpawner* spawner = nullptr;
};

}  // namespace course::fixture
