// The settings file: the input is the text of settings.json. Whatever it holds, the game gets
// usable settings and one warning per field it could not use, each naming the file; a gift code
// never reaches a warning; and the file the game writes back reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
    // Anything in the file that could be a gift code (six digits 1 to 9, none twice, found once
    // in the text) stays out of every warning, whether the file parsed or not.
    std::vector<std::string> codes;
    for (size_t at = 0; at + 6 <= text.size(); ++at) {
        const std::string code = text.substr(at, 6);
        bool digits = true;
        for (size_t i = 0; i < code.size() && digits; ++i)
            digits = code[i] >= '1' && code[i] <= '9' && code.find(code[i]) == i;
        if (digits && text.find(code) == text.rfind(code)) codes.push_back(code);
    }
    const auto quotesACode = [&](const std::string& line) {
        for (const std::string& code : codes)
            if (line.find(code) != std::string::npos) return true;
        return false;
    };
    for (const std::string& warning : load.warnings) {
        if (warning.find(kSource) == std::string::npos) abort();
        if (quotesACode(warning)) abort();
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
    if (quotesACode(note) || quotesACode(error)) abort();
    const app::SettingsLoad again = app::LoadSettings(path);
    if (!Same(again.settings, s)) abort();
    for (const std::string& warning : again.warnings)
        if (quotesACode(warning)) abort();
    return 0;
}
