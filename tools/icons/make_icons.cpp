// Draws the game's icon with its own art at each size the desktop asks for:
//   tumblet_icons OUT_DIR  ->  OUT_DIR/<N>x<N>/apps/tumblet.png for N = 48, 64, 128, 256

#include <filesystem>
#include <iostream>
#include <string>

#include "app/game.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "scenes/app_icon.hpp"
#include "scenes/tuning.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tumblet_icons OUT_DIR\n";
        return 2;
    }
    std::string error;
    scenes::GameData data;
    auto system = platform::SdlSystem::Create(true, error);
    auto offscreen = system ? platform::SdlRenderBackend::CreateOffscreen(error) : nullptr;
    if (!offscreen || !app::LoadGameData(scenes::DefaultTuningPath(), data, error)) {
        std::cerr << "tumblet_icons: " << error << "\n";
        return 1;
    }
    for (int px : {48, 64, 128, 256}) {
        core::MemoryStore store;
        core::NullAudioBackend audio;
        core::Engine engine(store, audio);
        engine.RegisterScene(0, "icon", [&](core::Engine& e) {
            scenes::BuildAppIcon(e, data, static_cast<float>(px));
        });
        engine.LoadSceneNow(0);
        engine.Render(*offscreen);
        const std::string size = std::to_string(px) + "x" + std::to_string(px);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / size / "apps";
        std::filesystem::create_directories(dir);
        if (!offscreen->SaveCentredSquarePng((dir / "tumblet.png").string(), px, error)) {
            std::cerr << "tumblet_icons: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
