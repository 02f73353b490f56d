#pragma once

// The game itself, apart from the machine: the engine with both scenes registered, the data
// they are built from, and the headless dump. The window loop and the script both drive it.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/save_notice.hpp"
#include "core/engine.hpp"
#include "scenes/game_data.hpp"

namespace app {

constexpr int kHomeScene = 0;
constexpr int kRunScene = 1;
constexpr float kFixedStep = 1.0f / 60;

// Reads the tuning file and makes the pictures and sounds; false with `error` naming the field.
bool LoadGameData(const std::string& tuningPath, scenes::GameData& out, std::string& error);

class Game {
  public:
    Game(core::ProgressStore& store, core::AudioBackend& audio, uint64_t seed,
         const scenes::GameData& data);

    core::Engine& engine() { return engine_; }
    void Start(int scene);
    void Frame(const core::PlatformInput& input, float seconds = kFixedStep);

    // The state the headless script prints; `log` holds the lines since the previous dump.
    nlohmann::json Dump();

  private:
    const scenes::GameData& data_;
    core::Engine engine_;
    SaveNotice saveNotice_{engine_};
    size_t logCursor_ = 0;
};

}  // namespace app
