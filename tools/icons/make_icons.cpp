// Draws the game's icon with its own art at each size the desktop asks for:
//   tumblet_icons OUT_DIR  ->  OUT_DIR/<N>x<N>/apps/tumblet.png for N = 48, 64, 128, 256
//   tumblet_icons OUT_DIR N...  ->  the same at the sizes given (the web page's 192 and 512)

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "scenes/app_icon.hpp"
#include "scenes/tuning.hpp"

// Returns 2 for bad arguments, before anything is created, and 1 when loading or saving fails.
int main(int argc, char** argv) {
    std::vector<int> sizes;
    // Sizes begin at the third argument; the second is the output directory.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        int px = 0;
        // Builds the number digit by digit: "48" goes 4, 48. A character that isn't a digit gives
        // -1, and "4x8" goes 4, -1, -2, which the range check below refuses.
        for (char c : arg) px = (c >= '0' && c <= '9' && px < 10000) ? px * 10 + (c - '0') : -1;
        // The icon is cut from the 540 x 960 logical screen.
        if (arg.empty() || px < 16 || px > 540) {
            std::cerr << "tumblet_icons: a size is a number of pixels from 16 to 540, not \"" << arg
                      << "\"\n";
            return 2;
        }
        sizes.push_back(px);
    }
    if (argc < 2) {
        std::cerr << "usage: tumblet_icons OUT_DIR [SIZE...]\n";
        return 2;
    }
    if (sizes.empty()) sizes = {48, 64, 128, 256};
    std::string error;
    scenes::GameData data;
    auto system = platform::SdlSystem::Create(true, error);
    // Skipped when the system failed to start, so error still holds that first reason when it is
    // printed.
    auto offscreen = system ? platform::SdlRenderBackend::CreateOffscreen(error) : nullptr;
    if (!offscreen || !app::LoadGameData(scenes::DefaultTuningPath(), data, error)) {
        std::cerr << "tumblet_icons: " << error << "\n";
        return 1;
    }
    for (int px : sizes) {
        // Each size gets a fresh store and engine, so nothing from one icon's scene carries into
        // the next; the offscreen target and the game data are shared.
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
        // Directories that already exist are left as they are, so the tool can be run again over
        // the same output.
        std::filesystem::create_directories(dir);
        // A failure stops the run here, and icons already written at earlier sizes stay on disk.
        if (!offscreen->SaveCentredSquarePng((dir / "tumblet.png").string(), px, error)) {
            std::cerr << "tumblet_icons: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
