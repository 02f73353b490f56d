#include "app/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/data_dir.hpp"

namespace app {

namespace {

using nlohmann::json;

// A settings file is a few hundred bytes. Past these it is not ours to read or to write back:
// a deep nesting would exhaust the writer's stack, and its indented rewrite grows with the
// square of the depth.
constexpr size_t kMaxSettingsBytes = 1 << 20;
constexpr int kMaxSettingsDepth = 64;

// Whether arrays and objects nest deeper than the limit anywhere outside strings.
bool TooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxSettingsDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Parses settings text within the limits. False with `why` set, in words that never quote the
// text: the parser's own message does ("last read: ..."), and the text may hold a gift code.
bool ReadJson(const std::string& text, json& root, std::string& why) {
    if (text.size() > kMaxSettingsBytes) {
        why = "is larger than " + std::to_string(kMaxSettingsBytes >> 10) + " KB";
        return false;
    }
    if (TooDeep(text)) {
        why = "nests deeper than " + std::to_string(kMaxSettingsDepth) + " levels";
        return false;
    }
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // Where it went wrong, counted by us: the byte the parser stopped at.
        const size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        size_t line = 1, column = 1;
        for (size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        why = "is not valid JSON (at line " + std::to_string(line) + ", column " +
              std::to_string(column) + ")";
        return false;
    } catch (const json::exception&) {
        // A number past a double's range is as unusable as a syntax error.
        why = "is not valid JSON (a number out of range)";
        return false;
    }
    return true;
}

// A field name the file gave, when it can be shown: letters only, so never a code.
std::string Shown(const std::string& field) {
    if (field.empty() || field.size() > 40) return "";
    for (char c : field)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_') return "";
    return field;
}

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
    void Choice(const char* field, std::string& value, std::initializer_list<const char*> allowed) {
        const json* v = Find(field);
        if (!v) return;
        std::string names;
        for (const char* name : allowed) {
            if (v->is_string() && v->get<std::string>() == name) {
                value = name;
                return;
            }
            names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
        }
        Warn(field, "should be one of " + names, "\"" + value + "\"");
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
    if (std::string why; !ReadJson(text, root, why)) {
        out.warnings.push_back(source + " " + why + "; using the defaults");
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
    r.Choice("renderer", s.renderer, {"auto", "software", "accelerated"});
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
                                                 "renderer",
                                                 "houseAdFailToLoad",
                                                 "houseAdFailToShow",
                                                 "leaderboardServer",
                                                 "leaderboardName",
                                                 "leaderboardPlayer",
                                                 "leaderboardToken"};
    for (const auto& [key, value] : root.items()) {
        if (kKnown.count(key)) continue;
        const std::string name = Shown(key);
        out.warnings.push_back(source + ": " + (name.empty() ? "a field" : "\"" + name + "\"") +
                               " is not a setting; ignored");
    }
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

namespace {

// One field a line; what is not ours is kept as it was read, compactly, within the limits.
std::string Render(const json& root) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : root.items()) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += json(key).dump() + ": " + value.dump();
    }
    return text + (first ? "}\n" : "\n}\n");
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool SaveSettings(const std::string& path, const Settings& settings, std::string& note,
                  std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "no place for the settings (neither XDG_CONFIG_HOME nor HOME is set)";
        return false;
    }
    std::error_code ec;
    // A link is written through, to its target, and stays a link.
    std::string target = path;
    if (fs::is_symlink(path, ec)) {
        target = fs::weakly_canonical(path, ec).string();
        if (ec) {
            error = "cannot follow the link " + path + ": " + ec.message();
            return false;
        }
    }
    json root = json::object();
    // The file's own mode is kept; a new one is the owner's alone, as it holds the codes.
    mode_t mode = 0600;
    if (struct stat st{}; ::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
        std::ifstream in(target, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        json old;
        std::string why;
        if (in && ReadJson(text.str(), old, why) && old.is_object()) {
            root = std::move(old);
        } else {
            fs::rename(target, target + ".damaged", ec);
            if (!ec) note = "the unreadable " + target + " is kept as " + target + ".damaged";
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
    // The score server's token is the owner's alone, whatever the file allowed before.
    if (root.contains("leaderboardToken")) mode = 0600;
    std::string text = Render(root);
    if (text.size() > kMaxSettingsBytes) {
        // Never written back bigger than it may be read.
        json ours = json::object();
        for (const auto& [key, value] : root.items())
            if (value.is_primitive()) ours[key] = value;
        text = Render(ours);
    }

    const std::string folder = fs::path(target).parent_path().string();
    if (!folder.empty() && !MakePrivateDirs(folder, error)) return false;
    const std::string temporary = target + ".tmp";
    ::unlink(temporary.c_str());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // On disk before it replaces the old one, so a crash leaves one or the other whole.
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + temporary + ": " + std::strerror(written ? errno : writeErrno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself is on disk once the folder is.
    if (const int dir =
            ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace app
