#include "bench/game_data.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/game.hpp"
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

}  // namespace bench
