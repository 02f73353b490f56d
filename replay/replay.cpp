/*
 * Reads, writes and checks replays. Parse turns untyped JSON into a Replay through small helpers
 * that each test type and range and leave a message in error on failure; Write produces the same
 * layout, so a change to one needs the matching change in the other. Verify plays a parsed replay
 * again in a headless Player and compares what comes out with the result the replay claims. The
 * build id ties a replay to the tuning text, and game data and build id are each loaded once and
 * shared by the simpler Verify overloads.
 */
#include "replay/replay.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/json_nesting.hpp"
#include "core/platform.hpp"
#include "replay/player.hpp"
#include "scenes/game_data.hpp"
#include "scenes/tuning.hpp"

namespace replay {

namespace {

using nlohmann::json;

// Parts of a replay past any honest run: an input list longer than the file could hold is cut
// off by kMaxBytes already; these bound the rest.
constexpr int kMaxDepth = 8;
// In bytes. It bounds the build id, the saved keys and the text of an advertisement event, but not
// the saved values.
constexpr std::size_t kMaxText = 256;
constexpr int kMaxAds = 100000;
constexpr int kKeyCount = 7;  // core::UiKey's values

// Indexed by AdEvent's numeric value in both directions: Write looks a name up by it and
// ParseInput casts the index back. The order must follow the enum, and the loop in ParseInput
// counts the same six.
const char* const kAdEventNames[] = {"loaded",       "failedToLoad", "opening",
                                     "failedToShow", "reward",       "closed"};

// 64-bit FNV-1a: each byte is mixed in before the multiplication. Going through unsigned char
// keeps bytes above 0x7f from being sign-extended, which would make the digest depend on the
// platform's char.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// A file that can't be opened leaves the stream failed but not at its end, so ok becomes false. An
// empty file gives an empty text with ok true.
std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    return text.str();
}

// Reads a whole number in [lo, hi]; false when it is missing, fractional or out of range.
bool Int64(const json& j, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // The library stores non-negative whole numbers as unsigned, and is_number_integer is true for
    // those too, so this branch must come first. A value past the signed maximum is refused before
    // the cast could turn it negative. 3.0 is a floating-point number to the library and is
    // refused.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
    } else if (j.is_number_integer()) {
        out = j.get<std::int64_t>();
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

// The bounds are ints, so a value that passes them survives the cast, and out is written only on
// success.
bool Int(const json& j, int lo, int hi, int& out) {
    std::int64_t v = 0;
    if (!Int64(j, lo, hi, v)) return false;
    out = static_cast<int>(v);
    return true;
}

bool Bool(const json& object, const char* key, bool& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) {
        error = std::string("\"") + key + "\" is missing or not true/false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

// Takes whole and fractional numbers, both bounds included. The value is stored before it is
// tested, so out means nothing after a false.
bool Finite(const json& j, double lo, double hi, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out) && out >= lo && out <= hi;
}

// Reads one input and moves frame, the running total shared by the whole list, on by the input's
// first element. Steps of 10, 0 and 5 give frames 10, 10 and 15, so the list can't go back in
// time.
bool ParseInput(const json& item, std::int64_t& frame, std::int64_t maxFrame, Input& in,
                std::string& error) {
    if (!item.is_array() || item.empty()) {
        error = "an input is not a list";
        return false;
    }
    std::int64_t delta = 0;
    // Bounding the step before it is added keeps the sum from overflowing: the total so far is
    // below maxFrame, and Parse allows maxFrame no more than half the 64-bit range.
    if (!Int64(item[0], 0, maxFrame, delta)) {
        error = "an input's frame is not a whole number from 0 to the run's frames";
        return false;
    }
    frame += delta;
    // Frames count from 0, so a run of 600 frames takes an input at 599 and refuses one at 600.
    if (frame >= maxFrame) {
        error = "an input comes after the run's last frame";
        return false;
    }
    in.frame = frame;
    const std::size_t n = item.size();
    // The type of the second element tells a tap from the named inputs: a number is the tap's x, a
    // text is the name of a kind.
    if (n == 1 || item[1].is_number()) {
        // A tap; one with no position taps where the last one did.
        in.kind = InputKind::kTap;
        // The position is left unset here, since earlier inputs are out of reach; Parse fills it
        // in.
        if (n == 1) return true;
        double x = 0, y = 0;
        if (n != 3 || !Finite(item[1], 0, core::kScreenWidth, x) ||
            !Finite(item[2], 0, core::kScreenHeight, y)) {
            error = "a tap is not [frames, x, y] on the screen";
            return false;
        }
        in.x = static_cast<float>(x);
        in.y = static_cast<float>(y);
        return true;
    }
    if (!item[1].is_string()) {
        error = "an input's kind is not a name";
        return false;
    }
    const std::string kind = item[1].get<std::string>();
    if (kind == "key") {
        in.kind = InputKind::kKey;
        if (n != 3 || !Int(item[2], 0, kKeyCount - 1, in.key)) {
            error = "a key is not [frames, \"key\", 0 to 6]";
            return false;
        }
        return true;
    }
    if (kind == "pause" || kind == "back" || kind == "blur") {
        in.kind = kind == "pause"  ? InputKind::kTogglePause
                  : kind == "back" ? InputKind::kBack
                                   : InputKind::kFocusLost;
        if (n != 2) {
            error = "a \"" + kind + "\" takes nothing after its name";
            return false;
        }
        return true;
    }
    if (kind == "ad") {
        in.kind = InputKind::kAd;
        // The length is tested first because the elements after it are read without a check of
        // their own.
        if (n < 4 || !Int(item[2], 0, kMaxAds, in.ad) || !item[3].is_string()) {
            error = "an advertisement event is not [frames, \"ad\", which, event, ...]";
            return false;
        }
        const std::string name = item[3].get<std::string>();
        int found = -1;
        for (int i = 0; i < 6; ++i)
            if (name == kAdEventNames[i]) found = i;
        if (found < 0) {
            error = "\"" + name.substr(0, 40) + "\" is not an advertisement event";
            return false;
        }
        in.event = static_cast<AdEvent>(found);
        const bool hasText = in.event == AdEvent::kFailedToLoad ||
                             in.event == AdEvent::kFailedToShow || in.event == AdEvent::kReward;
        // The event decides the exact length. An "opening" has 4 elements, a "failedToLoad" adds
        // its message for 5, and a "reward" adds type and amount for 6.
        const std::size_t want = in.event == AdEvent::kReward ? 6 : hasText ? 5 : 4;
        if (n != want || (hasText && (!item[4].is_string() ||
                                      item[4].get_ref<const std::string&>().size() > kMaxText))) {
            error = "the advertisement event \"" + name + "\" has the wrong details";
            return false;
        }
        if (hasText) in.text = item[4].get<std::string>();
        // The message reaches the game's log: one line of it, nothing that could start another.
        for (unsigned char c : in.text)
            if (c < 0x20 || c == 0x7f) {
                error = "an advertisement event's text holds a control character";
                return false;
            }
        if (in.event == AdEvent::kReward && !Finite(item[5], -1e9, 1e9, in.amount)) {
            error = "a reward's amount is not a number";
            return false;
        }
        return true;
    }
    error = "\"" + kind.substr(0, 40) + "\" is not an input";
    return false;
}

// Fills out as it goes and may leave it half filled on failure, so the caller must drop it then,
// as Parse does with its local Replay.
bool ParseStart(const json& s, Start& out, std::string& error) {
    if (!s.is_object()) {
        error = "\"start\" is not an object";
        return false;
    }
    auto store = s.find("store");
    if (store == s.end() || !store->is_object()) {
        error = "\"start\" has no \"store\" object";
        return false;
    }
    for (const auto& [key, value] : store->items()) {
        if (key.empty() || key.size() > kMaxText) {
            error = "a saved key is empty or too long";
            return false;
        }
        int i = 0;
        // A saved value is either a text or a 32-bit number, the two types the start's store
        // holds. Booleans, fractions and nested values end the parse.
        if (value.is_string())
            out.store.emplace_back(key, value.get<std::string>());
        else if (Int(value, std::numeric_limits<int32_t>::min(),
                     std::numeric_limits<int32_t>::max(), i))
            out.store.emplace_back(key, i);
        else {
            error =
                "the saved value of \"" + key.substr(0, 40) + "\" is not a 32-bit number or a text";
            return false;
        }
    }
    auto clock = s.find("clock");
    if (clock == s.end() || !clock->is_object()) {
        error = "\"start\" has no \"clock\" object";
        return false;
    }
    double timeScale = 0;
    // The start frame may be at most half the signed range, as may the run's length, so the two
    // added together still fit.
    std::int64_t frame = 0;
    constexpr double kLongest = 1e12;  // seconds: past any session
    // Each contains() must come before its lookup: operator[] on a const object has no defined
    // result for a key that isn't there.
    if (!clock->contains("time") || !Finite((*clock)["time"], 0, kLongest, out.time) ||
        !clock->contains("unscaledTime") ||
        !Finite((*clock)["unscaledTime"], 0, kLongest, out.unscaledTime) ||
        !clock->contains("timeScale") || !Finite((*clock)["timeScale"], 0, 1000, timeScale) ||
        !clock->contains("frame") ||
        !Int64((*clock)["frame"], 0, std::numeric_limits<std::int64_t>::max() / 2, frame)) {
        error = "the start's clock needs time, unscaledTime, timeScale and frame in range";
        return false;
    }
    out.timeScale = static_cast<float>(timeScale);
    std::int64_t draws = 0;
    if (!s.contains("draws") ||
        !Int64(s["draws"], 0, static_cast<std::int64_t>(kMaxDraws), draws)) {
        error = "the start's \"draws\" is missing or more than " + std::to_string(kMaxDraws);
        return false;
    }
    out.draws = static_cast<std::uint64_t>(draws);
    out.frame = static_cast<std::uint64_t>(frame);
    return Bool(s, "services", out.services, error) && Bool(s, "adLoaded", out.adLoaded, error) &&
           Bool(s, "signedIn", out.signedIn, error) && Bool(s, "paused", out.paused, error) &&
           Bool(s, "sound", out.sound, error) && Bool(s, "music", out.music, error);
}

bool ParseResult(const json& r, Result& out, std::int64_t maxFrames, std::string& error) {
    if (!r.is_object()) {
        error = "\"result\" is not an object";
        return false;
    }
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    // Leaves the reason in error itself, so the chain below stops at the first bad field and names
    // that one.
    auto field = [&](const char* key, int lo, int& into) {
        if (r.contains(key) && Int(r[key], lo, kMax, into)) return true;
        error = std::string("the result's \"") + key + "\" is missing or out of range";
        return false;
    };
    // Only "caught" may go below zero, down to -1; the counts start at 0.
    if (!field("score", 0, out.score) || !field("coins", 0, out.coins) ||
        !field("stars", 0, out.stars) || !field("caught", -1, out.caught) ||
        !Bool(r, "revived", out.revived, error))
        return false;
    if (!r.contains("frames") || !Int64(r["frames"], 1, maxFrames, out.frames)) {
        error = "the result's \"frames\" is missing or out of range";
        return false;
    }
    // Hexadecimal text: 64 bits do not survive a JavaScript number.
    const std::string trace =
        r.contains("trace") && r["trace"].is_string() ? r["trace"].get<std::string>() : "";
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end is compared too: "12xz" would otherwise pass as 0x12. It takes no sign and no 0x prefix.
    auto [end, ec] = std::from_chars(trace.data(), trace.data() + trace.size(), out.trace, 16);
    if (trace.empty() || trace.size() > 16 || ec != std::errc() ||
        end != trace.data() + trace.size()) {
        error = "the result's \"trace\" is not 16 hexadecimal digits";
        return false;
    }
    return true;
}

// Padded with zeros to 16 digits, so 255 becomes 00000000000000ff; the 17th character is the
// terminator.
std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Numbers as the shortest text that reads back to the same value.
std::string Number(double v) {
    // Whole values lose the ".0" the library would add: 120.0 is written as 120, while 0.5 goes
    // through dump. Below 1e15 a double holds whole numbers exactly and the cast can't overflow.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return json(v).dump();
}

}  // namespace

// Verify compares ids as whole texts, so changing a single byte of the tuning, even a space,
// normally gives another digest and turns away replays recorded before.
std::string BuildIdFor(std::string_view tuningText) {
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(Fnv1a(tuningText)));
    return std::string("tumblet-") + TUMBLET_VERSION + "-sim" + std::to_string(kVersion) + "-" +
           digest;
}

std::string BuildId() {
    bool ok = false;
    std::string text = ReadFile(scenes::DefaultTuningPath(), ok);
    // With no readable file a fixed text is hashed in its place, so there is still an id.
    return BuildIdFor(ok ? text : std::string_view("no tuning file"));
}

// Checks run from cheap to costly: size, then nesting on the raw text, and only then the JSON
// parser, which would otherwise build a deeply nested value first. On failure out is left as it
// was and error holds the reason.
bool Parse(std::string_view text, Replay& out, std::string& error) {
    if (text.size() > kMaxBytes) {
        error = "the replay is larger than 1 MB";
        return false;
    }
    if (!core::JsonNestingWithin(text, kMaxDepth)) {
        error = "the replay nests too deeply";
        return false;
    }
    // With exceptions turned off here, bad JSON comes back as a discarded value. The try below is
    // for type errors while the fields are read.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "the replay is not JSON";
        return false;
    }
    try {
        if (!j.is_object() || !j.contains("format") || j["format"] != kFormat) {
            error = std::string("the file is not a replay (no \"format\": \"") + kFormat + "\")";
            return false;
        }
        Replay r;
        if (!j.contains("version") || !Int(j["version"], 0, 1 << 30, r.version)) {
            error = "\"version\" is missing or not a whole number";
            return false;
        }
        // Tested before the remaining fields, so a replay in another version's layout is reported
        // as that and not as a missing field.
        if (r.version != kVersion) {
            error = "version " + std::to_string(r.version) +
                    " is not the version this game reads (" + std::to_string(kVersion) + ")";
            return false;
        }
        if (!j.contains("build") || !j["build"].is_string() ||
            j["build"].get_ref<const std::string&>().size() > kMaxText) {
            error = "\"build\" is missing or not a short text";
            return false;
        }
        r.build = j["build"].get<std::string>();
        // A text: a 64-bit seed does not survive a JavaScript number.
        const json* seed = j.contains("seed") ? &j["seed"] : nullptr;
        const std::string seedText = seed && seed->is_string() ? seed->get<std::string>() : "";
        // Reads decimal digits only. A seed past 64 bits sets ec, and trailing characters leave
        // end short of the text's end; both are refused.
        auto [end, ec] =
            std::from_chars(seedText.data(), seedText.data() + seedText.size(), r.seed);
        if (seedText.empty() || ec != std::errc() || end != seedText.data() + seedText.size()) {
            error = "\"seed\" is not a whole number written as a text";
            return false;
        }
        for (const char* part : {"start", "inputs", "result"})
            if (!j.contains(part)) {
                error = std::string("the replay has no \"") + part + "\"";
                return false;
            }
        // The result comes first because its frame count is the bound each input is checked
        // against below.
        if (!ParseResult(j["result"], r.result, std::numeric_limits<std::int64_t>::max() / 2,
                         error) ||
            !ParseStart(j["start"], r.start, error))
            return false;
        if (!j.contains("inputs") || !j["inputs"].is_array()) {
            error = "\"inputs\" is missing or not a list";
            return false;
        }
        std::int64_t frame = 0;
        r.inputs.reserve(j["inputs"].size());
        for (const json& item : j["inputs"]) {
            Input in;
            if (!ParseInput(item, frame, r.result.frames, in, error)) return false;
            // A tap without a position is where the previous tap was.
            if (in.kind == InputKind::kTap && item.size() == 1) {
                // Walks back past keys, advertisement events and the like to the nearest tap.
                // After [30,100,200] and a key, a bare [12] taps at 100, 200 again. Earlier bare
                // taps already have their position filled in, so the search ends at the nearest
                // one.
                for (auto it = r.inputs.rbegin(); it != r.inputs.rend(); ++it)
                    if (it->kind == InputKind::kTap) {
                        in.x = it->x;
                        in.y = it->y;
                        break;
                    }
            }
            r.inputs.push_back(std::move(in));
        }
        // The caller's replay changes only here, once everything has been read.
        out = std::move(r);
        return true;
    } catch (const json::exception& e) {
        error = std::string("the replay could not be read: ") + e.what();
        return false;
    }
}

// Puts the text together by hand, which fixes the order of the members and keeps it short. Free
// texts still go through the library's dump for their escapes.
std::string Write(const Replay& replay) {
    json start = json::object();
    json store = json::object();
    for (const auto& [key, value] : replay.start.store) {
        if (const int* i = std::get_if<int>(&value))
            store[key] = *i;
        else
            store[key] = std::get<std::string>(value);
    }
    const Start& s = replay.start;
    std::string out;
    out.reserve(512 + replay.inputs.size() * 12);
    out += "{\"format\":\"";
    out += kFormat;
    out += "\",\"version\":" + std::to_string(replay.version);
    // The replace handler puts a substitute character where a text isn't valid UTF-8; the default
    // one would throw.
    out += ",\"build\":" + json(replay.build).dump(-1, ' ', false, json::error_handler_t::replace);
    out += ",\"seed\":\"" + std::to_string(replay.seed) + "\"";
    out += ",\"start\":{\"store\":" + store.dump(-1, ' ', false, json::error_handler_t::replace);
    out += ",\"draws\":" + std::to_string(s.draws);
    out += ",\"clock\":{\"time\":" + Number(s.time) +
           ",\"unscaledTime\":" + Number(s.unscaledTime) + ",\"timeScale\":" + Number(s.timeScale) +
           ",\"frame\":" + std::to_string(s.frame) + "}";
    auto flag = [&](const char* name, bool v) {
        out += std::string(",\"") + name + "\":" + (v ? "true" : "false");
    };
    flag("services", s.services);
    flag("adLoaded", s.adLoaded);
    flag("signedIn", s.signedIn);
    flag("paused", s.paused);
    flag("sound", s.sound);
    flag("music", s.music);
    out += "},\"inputs\":[";
    std::int64_t last = 0;
    bool first = true;
    // Off the screen, where the reader accepts no tap, so the first tap is written with its
    // position.
    float lastX = -1, lastY = -1;
    for (const Input& in : replay.inputs) {
        if (!first) out += ',';
        first = false;
        // The distance from the previous input, which ParseInput adds up again. Inputs must be in
        // frame order, as the reader refuses a negative step.
        out += '[' + std::to_string(in.frame - last);
        last = in.frame;
        switch (in.kind) {
            case InputKind::kTap:
                // A tap on the same spot as the last one is written without its position: 100, 200
                // at frame 30 and again at 42 become [30,100,200] and [12].
                if (in.x != lastX || in.y != lastY) out += ',' + Number(in.x) + ',' + Number(in.y);
                lastX = in.x;
                lastY = in.y;
                break;
            case InputKind::kKey:
                out += ",\"key\"," + std::to_string(in.key);
                break;
            case InputKind::kTogglePause:
                out += ",\"pause\"";
                break;
            case InputKind::kBack:
                out += ",\"back\"";
                break;
            case InputKind::kFocusLost:
                out += ",\"blur\"";
                break;
            case InputKind::kAd: {
                out += ",\"ad\"," + std::to_string(in.ad) + ",\"" +
                       kAdEventNames[static_cast<int>(in.event)] + "\"";
                // These are the same three events that ParseInput expects a text for, and the
                // reward alone carries an amount; the two lists must stay in step.
                if (in.event == AdEvent::kFailedToLoad || in.event == AdEvent::kFailedToShow ||
                    in.event == AdEvent::kReward)
                    out += ',' + json(in.text.substr(0, kMaxText))
                                     .dump(-1, ' ', false, json::error_handler_t::replace);
                if (in.event == AdEvent::kReward) out += ',' + Number(in.amount);
                break;
            }
        }
        out += ']';
    }
    const Result& r = replay.result;
    out += "],\"result\":{\"score\":" + std::to_string(r.score) +
           ",\"coins\":" + std::to_string(r.coins) + ",\"stars\":" + std::to_string(r.stars) +
           ",\"caught\":" + std::to_string(r.caught) +
           ",\"revived\":" + (r.revived ? "true" : "false") +
           ",\"frames\":" + std::to_string(r.frames) + ",\"trace\":\"" + Hex(r.trace) + "\"}}";
    return out;
}

// Names the first field that differs, or gives an empty text when all agree, which Verify takes as
// a match. The trace comes last, so it is named only when the plain figures are equal.
std::string FirstDifference(const Result& a, const Result& b) {
    if (a.score != b.score) return "score";
    if (a.coins != b.coins) return "coins";
    if (a.stars != b.stars) return "stars";
    if (a.caught != b.caught) return "caught";
    if (a.revived != b.revived) return "revived";
    if (a.frames != b.frames) return "frames";
    if (a.trace != b.trace) return "trace";
    return "";
}

const scenes::GameData* SharedGameData(std::string& error) {
    static std::once_flag once;
    static scenes::GameData data;
    static std::string loadError;
    static bool ok = false;
    // Runs once for the process, and callers on other threads wait for it. A failure is kept as
    // well: later calls get the same message without the file being read again. The pointer stays
    // valid because the data is static.
    std::call_once(once, [] {
        const std::string path = scenes::DefaultTuningPath();
        scenes::Tuning tuning;
        if (!scenes::LoadTuning(path, tuning, loadError)) return;
        if (!scenes::MakeGameData(tuning, data, loadError)) {
            loadError = "the game data " + path + " is not usable: " + loadError;
            return;
        }
        ok = true;
    });
    error = loadError;
    return ok ? &data : nullptr;
}

Verdict Verify(std::string_view text, const VerifyLimits& limits) {
    Replay r;
    std::string error;
    if (!Parse(text, r, error)) return {Outcome::kMalformed, error, {}};
    return Verify(r, limits);
}

Verdict Verify(const Replay& parsed, const VerifyLimits& limits) {
    std::string error;
    const scenes::GameData* data = SharedGameData(error);
    if (!data) return {Outcome::kMalformed, "the game's data cannot be read: " + error, {}};
    // Worked out on the first call and kept, so a tuning file edited while the process runs
    // doesn't change the id.
    static const std::string build = BuildId();
    return Verify(parsed, limits, *data, build);
}

Verdict Verify(std::string_view text, const VerifyLimits& limits, const scenes::GameData& data,
               const std::string& buildId) {
    Replay r;
    std::string error;
    if (!Parse(text, r, error)) return {Outcome::kMalformed, error, {}};
    return Verify(r, limits, data, buildId);
}

// The data must be what buildId was made from. Only the two id texts are compared here, so a wrong
// pair would go unnoticed and show up as a mismatch.
Verdict Verify(const Replay& r, const VerifyLimits& limits, const scenes::GameData& data,
               const std::string& buildId) {
    // Refused before anything is played, since another build's rules or tuning could end the same
    // inputs differently and say nothing about the claim.
    if (r.build != buildId)
        return {Outcome::kOtherBuild,
                "the replay comes from another build (" + r.build.substr(0, 80) + ", this is " +
                    buildId + ")",
                {}};
    // Uses the claimed length, which is also where the player stops, so an overlong run costs no
    // playing time.
    if (r.result.frames > limits.maxFrames)
        return {Outcome::kMalformed,
                "the run is longer than " + std::to_string(limits.maxFrames) + " frames",
                {}};

    const auto began = std::chrono::steady_clock::now();
    core::NullAudioBackend audio;
    Player player(r, data, audio, /*drawn=*/false);
    while (player.Step()) {
        // The clock is read at frames 1024, 2048 and so on, to keep its cost out of the other
        // steps. A run shorter than 1024 frames is therefore not timed at all.
        if ((player.frame() & 1023) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() >
                limits.maxSeconds)
            return {Outcome::kMalformed,
                    "the replay took longer than " + Number(limits.maxSeconds) + " s to play",
                    player.result()};
    }
    Result played = player.result();
    // The player stopped because the claimed frames were used up while the run was still going.
    // This has to be asked separately, as the figures up to that frame could all agree with the
    // claim.
    if (!player.over()) return {Outcome::kMismatch, "frames", played};
    std::string differs = FirstDifference(played, r.result);
    if (!differs.empty()) return {Outcome::kMismatch, differs, played};
    return {Outcome::kVerified, "", played};
}

}  // namespace replay
