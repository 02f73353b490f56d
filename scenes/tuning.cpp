/*
 * Turns the game's JSON data into a Tuning, refusing it at the first value that is absent, of the
 * wrong type or out of range. ParseTuning walks the sections in order, and the small readers above
 * it each fetch one value, check it and throw FieldError with the value's full path. ParseTuning
 * catches that and hands the text back through `error`, so a bad field does not leave as an
 * exception. LoadTuning puts file reading in front and adds the file's path to the message.
 * Callers pass each reader the path prefix with its closing dot, because the readers simply join
 * prefix and key.
 */
#include "scenes/tuning.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace scenes {

namespace {

using nlohmann::json;

// A field error: its path in the file and what was wrong.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The result refers into `parent`, so it is valid only while the parsed document lives. A parent
// that is not an object counts as lacking the field: if "player" holds a number, the error is a
// missing "player.moveSpeed".
const json& Field(const json& parent, const std::string& path, const std::string& key) {
    if (!parent.is_object() || !parent.contains(key))
        throw FieldError("missing field \"" + path + key + "\"");
    return parent.at(key);
}

// A number within its range; `name` is the field's path in the file.
float NumberValue(const json& v, const std::string& name, float min, float max) {
    if (!v.is_number()) throw FieldError("field \"" + name + "\" must be a number");
    // Narrowing to float comes before the range check, so both sides have the same precision: 0.05
    // in the file equals the bound 0.05f and passes. Both bounds are inclusive.
    float f = v.get<float>();
    if (f < min || f > max)
        throw FieldError("field \"" + name + "\" must lie between " + std::to_string(min) +
                         " and " + std::to_string(max));
    return f;
}

float Number(const json& parent, const std::string& path, const std::string& key, float min,
             float max) {
    return NumberValue(Field(parent, path, key), path + key, min, max);
}

int Integer(const json& parent, const std::string& path, const std::string& key, int min, int max) {
    const json& v = Field(parent, path, key);
    // A number written with a fraction part is refused even when whole: 3.0 is a floating-point
    // value to the parser, 3 is an integer.
    if (!v.is_number_integer()) throw FieldError("field \"" + path + key + "\" must be an integer");
    // The range is checked in the wide type, before the cast to int. Cast first, 4294967297 could
    // wrap to 1 and pass as a valid value.
    long long i = v.get<long long>();
    if (i < min || i > max)
        throw FieldError("field \"" + path + key + "\" must lie between " + std::to_string(min) +
                         " and " + std::to_string(max));
    return static_cast<int>(i);
}

bool Boolean(const json& parent, const std::string& path, const std::string& key) {
    const json& v = Field(parent, path, key);
    if (!v.is_boolean()) throw FieldError("field \"" + path + key + "\" must be true or false");
    return v.get<bool>();
}

std::string Text(const json& parent, const std::string& path, const std::string& key) {
    const json& v = Field(parent, path, key);
    // Only the empty string is refused; a text of blanks passes.
    if (!v.is_string() || v.get<std::string>().empty())
        throw FieldError("field \"" + path + key + "\" must be a non-empty text");
    return v.get<std::string>();
}

// Takes either letter case and gives -1 for any other character, which Colour tests for before it
// uses the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

core::Color Colour(const json& parent, const std::string& path, const std::string& key) {
    std::string s = Text(parent, path, key);
    bool ok = s.size() == 7 && s[0] == '#';
    float parts[3] = {};
    // Each pass reads two digits, at 1 and 2, then 3 and 4, then 5 and 6. The length check in `ok`
    // must come first, as it keeps these indexes inside the string. For "#ffaa00" the parts are
    // 255/255 = 1, 170/255 = about 0.667 and 0; alpha is fixed at 1.
    for (int i = 0; ok && i < 3; ++i) {
        int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
        ok = hi >= 0 && lo >= 0;
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (!ok) throw FieldError("field \"" + path + key + "\" must be a colour like \"#ffaa00\"");
    return {parts[0], parts[1], parts[2], 1};
}

SpikeSize Spike(const json& parent, const std::string& path, const std::string& key) {
    const json& v = Field(parent, path, key);
    std::string inner = path + key + ".";
    // The braces evaluate left to right, so a bad width is reported before a bad height. Errors
    // carry the nested path, such as "course.smallSpike.width".
    return {Number(v, inner, "width", 0.05f, 4), Number(v, inner, "height", 0.05f, 2)};
}

}  // namespace

bool ParseTuning(const std::string& text, Tuning& out, std::string& error) {
    // The `false` makes the parser return a discarded value on bad syntax instead of throwing; the
    // catch below handles FieldError alone.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    try {
        // Everything is read into a local and moved to `out` after the last check, so a failed
        // parse leaves the caller's old values whole.
        Tuning t;
        const json& player = Field(root, "", "player");
        t.moveSpeed = Number(player, "player.", "moveSpeed", 1.5f, 20);
        t.jumpSpeed = Number(player, "player.", "jumpSpeed", 0.5f, 100);
        t.moveLeft = Boolean(player, "player.", "moveLeft");
        t.leafParticles = Integer(player, "player.", "leafParticles", 0, 16);

        const json& course = Field(root, "", "course");
        t.distanceToNextSpawn = Number(course, "course.", "distanceToNextSpawn", 0.5f, 5);
        t.delayStart = Number(course, "course.", "delayStart", 0, 10);
        t.stepHalfWidth = Number(course, "course.", "stepHalfWidth", 1, 3);
        t.startingGrounds = Integer(course, "course.", "startingGrounds", 1, 10);
        t.smallSpike = Spike(course, "course.", "smallSpike");
        t.largeSpike = Spike(course, "course.", "largeSpike");

        const json& moving = Field(root, "", "movingCourse");
        const std::string m = "movingCourse.";
        CourseTuning& c = t.course;
        c.flagOffsetFromGround = Number(moving, m, "flagOffsetFromGround", -3, 3);
        c.flagX = Number(moving, m, "flagX", 0, 2.5f);
        const json& scales = Field(moving, m, "spikeScales");
        // The count must be exact: the loop below indexes four elements without a further check,
        // and the target array has four places.
        if (!scales.is_array() || scales.size() != 4)
            throw FieldError("field \"movingCourse.spikeScales\" must be a list of four numbers");
        for (int i = 0; i < 4; ++i)
            c.spikeScales[i] = NumberValue(scales[static_cast<size_t>(i)],
                                           m + "spikeScales[" + std::to_string(i) + "]", 0.1f, 3);
        c.movingSpikeSpeed = Number(moving, m, "movingSpikeSpeed", 0, 20);
        c.patternInterval = Number(moving, m, "patternInterval", 0.1f, 30);
        c.shakingInterval = Number(moving, m, "shakingInterval", 0.1f, 30);
        c.shakingInterval2 = Number(moving, m, "shakingInterval2", 0.1f, 30);
        c.crazyInterval = Number(moving, m, "crazyInterval", 0.1f, 30);
        c.enemySpeed = Number(moving, m, "enemySpeed", 0, 20);
        c.enemyBound = Number(moving, m, "enemyBound", 0, 2.5f);
        c.propRollSpeed = Number(moving, m, "propRollSpeed", 0, 90);
        c.plantParticleDuration = Number(moving, m, "plantParticleDuration", 0.1f, 10);

        const json& camera = Field(root, "", "camera");
        t.orthographicSize = Number(camera, "camera.", "orthographicSize", 2, 20);
        t.followSpeed = Integer(camera, "camera.", "followSpeed", 1, 100);
        t.disablerBelowView = Number(camera, "camera.", "disablerBelowView", 0, 10);

        const json& creatures = Field(root, "", "creatures");
        if (!creatures.is_array() || creatures.size() < 2)
            throw FieldError("field \"creatures\" must be a list of at least two creatures");
        for (size_t i = 0; i < creatures.size(); ++i) {
            std::string path = "creatures[" + std::to_string(i) + "].";
            // Inside this loop `c` is the JSON element and hides the CourseTuning reference of the
            // same name above.
            const json& c = creatures[i];
            // File order decides the creature index, so reordering the list changes which creature
            // an index means.
            t.creatures.push_back({Text(c, path, "name"), Text(c, path, "shape"),
                                   Colour(c, path, "body"), Colour(c, path, "belly"),
                                   Colour(c, path, "legs")});
        }
        const json& turtles = Field(root, "", "turtles");
        if (!turtles.is_array() || turtles.empty())
            throw FieldError("field \"turtles\" must be a list of at least one turtle");
        for (size_t i = 0; i < turtles.size(); ++i) {
            std::string path = "turtles[" + std::to_string(i) + "].";
            const json& c = turtles[i];
            t.turtles.push_back(
                {Text(c, path, "name"), Colour(c, path, "shell"), Colour(c, path, "skin")});
        }
        out = std::move(t);
        return true;
    } catch (const FieldError& e) {
        error = e.what();
        return false;
    }
}

bool LoadTuning(const std::string& path, Tuning& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the game data " + path;
        return false;
    }
    std::stringstream text;
    // An empty file yields empty text, which ParseTuning then reports as not valid JSON.
    text << in.rdbuf();
    // The reason goes into its own string so that `error` can be built around it with the path in
    // front.
    std::string why;
    if (!ParseTuning(text.str(), out, why)) {
        error = "the game data " + path + " is not usable: " + why;
        return false;
    }
    return true;
}

std::string DefaultTuningPath() {
    return std::string(TUMBLET_DATA_DIR) + "/tuning.json";
}

}  // namespace scenes
