/*
 * Loads the game data on first request and keeps it for the process; filling a store takes its
 * loop bounds from that data, so it can trigger the load, and the exit, itself.
 */
#include "bench/game_data.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/game.hpp"
#include "common/save_keys.hpp"
#include "scenes/tuning.hpp"

namespace bench {

const scenes::GameData& ShippedGameData() {
    static scenes::GameData data = [] {
        scenes::GameData d;
        std::string error;
        if (!app::LoadGameData(scenes::DefaultTuningPath(), d, error)) {
            std::cerr << error << "\n";
            std::exit(1);
        }
        return d;
    }();
    return data;
}

void FillGarden(core::ProgressStore& store) {
    store.SetInt(keys::kNarration, keys::narration::kDone);
    store.SetInt(keys::kAge, 20);
    // Values step by 7 with the index, so character 3 stores 21.
    for (int i = 0; i < ShippedGameData().characters.Count(); ++i)
        store.SetInt(keys::Character(i), 7 * i);
    for (int i = 0; i < ShippedGameData().turtles.Count(); ++i) store.SetInt(keys::Turtle(i), 1);
}

}  // namespace bench
