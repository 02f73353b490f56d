// The settings file: the input is the text of settings.json. Whatever it holds, the game gets
// usable settings and one warning per field it could not use, each naming the file; a gift code
// never reaches a warning; and the file the game writes back reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
    // A gift code typed in the file (a text that appears nowhere else in it) stays out of every
    // warning, usable or not.
    std::vector<std::string> codes;
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_object())
        for (const char* field : {"giftCodeCoins", "giftCodeCreature"})
            if (auto it = parsed.find(field); it != parsed.end() && it->is_string()) {
                const std::string code = it->get<std::string>();
                if (code.size() >= 4 && text.find(code) == text.rfind(code)) codes.push_back(code);
            }
    for (const std::string& warning : load.warnings) {
        if (warning.find(kSource) == std::string::npos) abort();
        for (const std::string& code : codes)
            if (warning.find(code) != std::string::npos) abort();
    }
    if (s.windowWidth <= 0 || s.windowHeight <= 0) abort();

    // Written back over itself as the game keeps the player's changes, the file reads the same:
    // the player's fields as saved, every other field as it was.
    const std::string path = scratch / kSource;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
    }
    std::remove((path + ".damaged").c_str());
    std::string note, error;
    if (!app::SaveSettings(path, s, note, error)) abort();
    const app::SettingsLoad again = app::LoadSettings(path);
    if (!Same(again.settings, s)) abort();
    return 0;
}
