#include "app/settings.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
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
    // A web address of the score server, or empty for none.
    void Server(const char* field, std::string& value) {
        const json* v = Find(field);
        if (!v) return;
        if (v->is_string()) {
            const std::string url = v->get<std::string>();
            if (url.empty() || url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
                value = url;
                return;
            }
        }
        Warn(field, "should be an http:// or https:// address, or empty", "(none)");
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
             value == std::numeric_limits<int>::min() ? "" : std::to_string(value));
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
    } catch (const json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 3: ..." without the tag;
        // a number too large for a double (out_of_range.406) is as unusable as a syntax error.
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
    // Outside the range, so a place that is absent or refused stays unset.
    constexpr int kUnset = std::numeric_limits<int>::min();
    int x = kUnset, y = kUnset;
    r.Number("windowX", x, -65536, 65536);
    r.Number("windowY", y, -65536, 65536);
    if (x != kUnset && y != kUnset) {
        s.windowX = x;
        s.windowY = y;
    }
    r.Flag("houseAdFailToLoad", s.houseAdFailToLoad);
    r.Flag("houseAdFailToShow", s.houseAdFailToShow);
    r.Server("leaderboardServer", s.leaderboardServer);
    r.Text("leaderboardName", s.leaderboardName);
    r.Text("leaderboardPlayer", s.leaderboardPlayer);
    // Without the token the player id is no use: both or neither.
    r.Text("leaderboardToken", s.leaderboardToken, true);
    if (s.leaderboardPlayer.empty() || s.leaderboardToken.empty()) {
        s.leaderboardPlayer.clear();
        s.leaderboardToken.clear();
    }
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
                                                 "windowX",
                                                 "windowY",
                                                 "houseAdFailToLoad",
                                                 "houseAdFailToShow",
                                                 "leaderboardServer",
                                                 "leaderboardName",
                                                 "leaderboardPlayer",
                                                 "leaderboardToken"};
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

bool SaveSettings(const std::string& path, const Settings& settings, std::string& note,
                  std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "no place for the settings (neither XDG_CONFIG_HOME nor HOME is set)";
        return false;
    }
    std::error_code ec;
    json root = json::object();
    if (fs::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        json old = json::parse(text.str(), nullptr, false);
        if (!old.is_discarded() && old.is_object()) {
            root = std::move(old);
        } else {
            fs::rename(path, path + ".damaged", ec);
            if (!ec) note = "the unreadable " + path + " is kept as " + path + ".damaged";
        }
    }
    root["sound"] = settings.sound;
    root["music"] = settings.music;
    root["fullscreen"] = settings.fullscreen;
    root["windowWidth"] = settings.windowWidth;
    root["windowHeight"] = settings.windowHeight;
    if (settings.windowX && settings.windowY) {
        root["windowX"] = *settings.windowX;
        root["windowY"] = *settings.windowY;
    }

    // A registered account replaces the file's; a dropped one (the server forgot it) goes.
    if (!settings.leaderboardName.empty()) root["leaderboardName"] = settings.leaderboardName;
    if (!settings.leaderboardToken.empty()) {
        root["leaderboardPlayer"] = settings.leaderboardPlayer;
        root["leaderboardToken"] = settings.leaderboardToken;
    } else {
        root.erase("leaderboardPlayer");
        root.erase("leaderboardToken");
    }

    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    {
        // The token must never be readable by others, not even for a moment.
        fs::remove(temporary, ec);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            error = "cannot write " + temporary;
            return false;
        }
        ::close(fd);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << root.dump(2) << "\n";
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "cannot replace " + path + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace app
