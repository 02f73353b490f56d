#include "app/settings.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace app {

namespace {

using nlohmann::json;

bool IsGiftCode(const std::string& code) {
    if (code.size() != 6) return false;
    std::set<char> seen;
    for (char c : code)
        if (c < '1' || c > '9' || !seen.insert(c).second) return false;
    return true;
}

// Reads the fields one by one, so one bad field costs only itself.
class Reader {
  public:
    Reader(const json& root, const std::string& source, std::vector<std::string>& warnings)
        : root_(root), source_(source), warnings_(warnings) {}

    void Text(const char* field, std::string& value, bool secret = false) {
        const json* v = Find(field);
        if (!v) return;
        if (v->is_string() && !v->get<std::string>().empty()) {
            value = v->get<std::string>();
            return;
        }
        Warn(field, "should be a non-empty text", secret ? "" : "\"" + value + "\"");
    }
    void GiftCode(const char* field, std::string& value) {
        const json* v = Find(field);
        if (!v) return;
        if (v->is_string() && IsGiftCode(v->get<std::string>())) {
            value = v->get<std::string>();
            return;
        }
        // The code itself is never shown: neither the one given nor the default.
        Warn(field, "should be six digits from 1 to 9 with none twice", "");
    }
    void Flag(const char* field, bool& value) {
        const json* v = Find(field);
        if (!v) return;
        if (v->is_boolean()) {
            value = v->get<bool>();
            return;
        }
        Warn(field, "should be true or false", value ? "true" : "false");
    }
    void Number(const char* field, int& value, int min, int max) {
        const json* v = Find(field);
        if (!v) return;
        if (v->is_number_integer()) {
            const auto n = v->get<int64_t>();
            if (n >= min && n <= max) {
                value = static_cast<int>(n);
                return;
            }
        }
        Warn(field,
             "should be a whole number from " + std::to_string(min) + " to " + std::to_string(max),
             std::to_string(value));
    }

  private:
    const json* Find(const char* field) const {
        auto it = root_.find(field);
        return it == root_.end() || it->is_null() ? nullptr : &*it;
    }
    void Warn(const char* field, const std::string& rule, const std::string& fallback) {
        warnings_.push_back(source_ + ": \"" + field + "\" " + rule + "; using the default" +
                            (fallback.empty() ? "" : " " + fallback));
    }

    const json& root_;
    const std::string& source_;
    std::vector<std::string>& warnings_;
};

}  // namespace

SettingsLoad ParseSettings(const std::string& text, const std::string& source) {
    SettingsLoad out;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 3: ..." without the tag.
        std::string why = e.what();
        if (auto at = why.find("] "); at != std::string::npos) why = why.substr(at + 2);
        out.warnings.push_back(source + " is not valid JSON (" + why + "); using the defaults");
        return out;
    }
    if (!root.is_object()) {
        out.warnings.push_back(source +
                               " should hold one JSON object of settings; using the defaults");
        return out;
    }
    Settings& s = out.settings;
    Reader r(root, source, out.warnings);
    r.Text("googlePlayId", s.googlePlayId);
    r.Text("adUnitId", s.adUnitId);
    r.Text("leaderboardHighscore", s.leaderboardHighscore);
    r.Text("leaderboardTumblet", s.leaderboardTumblet);
    r.GiftCode("giftCodeCoins", s.giftCodeCoins);
    r.GiftCode("giftCodeCreature", s.giftCodeCreature);
    r.Flag("sound", s.sound);
    r.Flag("music", s.music);
    r.Flag("fullscreen", s.fullscreen);
    r.Number("windowWidth", s.windowWidth, 180, 16384);
    r.Number("windowHeight", s.windowHeight, 320, 16384);
    r.Flag("houseAdFailToLoad", s.houseAdFailToLoad);
    r.Flag("houseAdFailToShow", s.houseAdFailToShow);
    static const std::set<std::string> kKnown = {"googlePlayId",
                                                 "adUnitId",
                                                 "leaderboardHighscore",
                                                 "leaderboardTumblet",
                                                 "giftCodeCoins",
                                                 "giftCodeCreature",
                                                 "sound",
                                                 "music",
                                                 "fullscreen",
                                                 "windowWidth",
                                                 "windowHeight",
                                                 "houseAdFailToLoad",
                                                 "houseAdFailToShow"};
    for (const auto& [key, value] : root.items())
        if (!kKnown.count(key))
            out.warnings.push_back(source + ": \"" + key + "\" is not a setting; ignored");
    return out;
}

SettingsLoad LoadSettings(const std::string& path) {
    std::error_code ignored;
    if (path.empty() || !std::filesystem::exists(path, ignored)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SettingsLoad out;
        out.warnings.push_back(path + " can't be read; using the defaults");
        return out;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseSettings(text.str(), path);
}

std::string DefaultSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/tumblet/settings.json";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/tumblet/settings.json";
    return {};
}

}  // namespace app
