// The headless script: the input is the script of a real headless game, with a small frame
// budget so that each input stays quick however long its waits. A first line "#home" plays the
// garden instead of a run, from a save at the limits of its totals, where a sum that wrapped
// would show.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>

#include "app/game.hpp"
#include "app/script.hpp"
#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "fuzz/scratch_dir.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "scenes/tuning.hpp"

namespace {

constexpr long long kFrameBudget = 240;
constexpr int kLargest = 2'147'483'647;

// The garden's save: everything owned at the edge of what a save holds, the period's coins
// waiting, a feeding due.
void FillGardenSave(core::ProgressStore& store) {
    store.SetInt(keys::kNarration, keys::narration::kDone);
    store.SetInt(keys::kAge, 19);
    store.SetInt(keys::kCoinCount, kLargest - 10);
    for (int i = 0; i < 20; ++i) store.SetInt(keys::Character(i), kLargest - i % 2);
    for (int i = 0; i < 3; ++i) store.SetInt(keys::Turtle(i), 1);
}

// What every input shares: building the pictures and sounds once keeps each input quick.
struct Shared {
    scenes::GameData data;
    std::unique_ptr<platform::SdlSystem> system;
    std::unique_ptr<platform::SdlRenderBackend> offscreen;
    fuzzing::ScratchDir scratch;

    Shared() {
        std::string error;
        if (!app::LoadGameData(scenes::DefaultTuningPath(), data, error)) Die(error);
        system = platform::SdlSystem::Create(true, error);
        if (!system) Die(error);
        offscreen = platform::SdlRenderBackend::CreateOffscreen(error);
        if (!offscreen) Die(error);
    }
    [[noreturn]] static void Die(const std::string& why) {
        std::cerr << "script fuzzer: " << why << "\n";
        abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Shared shared;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool garden = text.rfind("#home", 0) == 0;
    core::MemoryStore store;
    if (garden) FillGardenSave(store);
    core::NullAudioBackend audio;
    app::Game game(store, audio, 1, shared.data);
    game.Start(garden ? app::kHomeScene : app::kRunScene);

    app::ScriptHooks hooks;
    hooks.frameBudget = kFrameBudget;
    // The game writes a shot wherever the script says; here every shot goes to one scratch
    // file, so no input can write elsewhere.
    hooks.savePng = [&](const std::string&, std::string& error) {
        game.engine().Render(*shared.offscreen);
        return shared.offscreen->SavePng(shared.scratch / "shot.png", error);
    };
    std::istringstream in(text);
    std::ostringstream out, err;
    app::ScriptResult result = app::RunScript(in, out, err, game, hooks);

    if (result.exitCode != 0 && result.exitCode != 2) abort();
    if ((result.exitCode == 2) != (result.error.rfind("script line ", 0) == 0)) abort();
    if (game.engine().clock().frameCount > static_cast<uint64_t>(kFrameBudget)) abort();
    if (game.engine().clock().LocalTicks() > app::kMaxLocalTicks) abort();
    // Every dump is one JSON object on one line.
    std::istringstream dumps(out.str());
    for (std::string line; std::getline(dumps, line);)
        if (!nlohmann::json::parse(line, nullptr, false).is_object()) abort();
    // Totals stop at the limit; none wraps below zero.
    for (const auto& [key, value] : store.All())
        if (const int* n = std::get_if<int>(&value); n && *n < 0) abort();
    return 0;
}
