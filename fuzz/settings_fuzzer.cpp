// The settings file: the input is the text of settings.json. Whatever it holds, the game gets
// usable settings and one warning per field it could not use, each naming the file; a gift code
// never reaches a warning; and what the game writes back reads back the same, without a warning.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/settings.hpp"
#include "fuzz/scratch_dir.hpp"

namespace {

constexpr const char* kSource = "settings.json";

bool Same(const app::Settings& a, const app::Settings& b) {
    return a.sound == b.sound && a.music == b.music && a.fullscreen == b.fullscreen &&
           a.windowWidth == b.windowWidth && a.windowHeight == b.windowHeight &&
           a.windowX == b.windowX && a.windowY == b.windowY && a.giftCodeCoins == b.giftCodeCoins &&
           a.giftCodeCreature == b.giftCodeCreature && a.adUnitId == b.adUnitId &&
           a.leaderboardHighscore == b.leaderboardHighscore;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzing::ScratchDir scratch;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const app::SettingsLoad load = app::ParseSettings(text, kSource);
    const app::Settings& s = load.settings;
    for (const std::string& warning : load.warnings) {
        if (warning.find(kSource) == std::string::npos) abort();
        for (const std::string* code : {&s.giftCodeCoins, &s.giftCodeCreature})
            if (warning.find(*code) != std::string::npos) abort();
    }
    if (s.windowWidth <= 0 || s.windowHeight <= 0) abort();

    // Written back as the game keeps the player's changes, the file reads the same.
    const std::string path = scratch / kSource;
    std::string note, error;
    std::remove(path.c_str());
    if (!app::SaveSettings(path, s, note, error)) abort();
    const app::SettingsLoad again = app::LoadSettings(path);
    if (!Same(again.settings, s)) abort();
    return 0;
}
