#pragma once

// A run as a replay: what it started from, every input it took by frame, and what it came to.
// The reader, the writer and the verifier need no window, no sound device and no save, so the
// score server links them as they are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace scenes {
struct GameData;
}

namespace replay {

// What one input was. A tap is the common case and is kept shortest in the file.
enum class InputKind : std::uint8_t {
    kTap,          // x, y: logical screen pixels
    kKey,          // key: a core::UiKey (moves the focus or presses the focused control)
    kTogglePause,  // Escape, P, a pad's Start
    kBack,         // a pad's B (closes the pause panel)
    kFocusLost,    // the window lost the focus: the game pauses
    kAd,           // ad: which advertisement of the run (0 = the one held at its start),
                   // event: what it did, text and amount: its message or reward
};

enum class AdEvent : std::uint8_t {
    kLoaded,
    kFailedToLoad,
    kOpening,
    kFailedToShow,
    kReward,
    kClosed
};

struct Input {
    std::int64_t frame = 0;  // frames of the run before this one (0: its first)
    InputKind kind = InputKind::kTap;
    float x = 0, y = 0;
    int key = 0;
    int ad = 0;
    AdEvent event = AdEvent::kLoaded;
    std::string text{};
    double amount = 0;
    bool operator==(const Input&) const = default;
};

struct Result {
    int score = 0;
    int coins = 0;
    int stars = 0;
    int caught = -1;  // creature index
    bool revived = false;
    std::int64_t frames = 0;
    // A digest of where the creature was at every frame: two runs with the same totals still
    // differ here when one jumped a frame later.
    std::uint64_t trace = 0;
    bool operator==(const Result&) const = default;
};

// What the run read at its start, so it plays again without the player's save or session.
struct Start {
    // Every saved value, sorted by key.
    std::vector<std::pair<std::string, std::variant<int, std::string>>> store;
    // The game clock: waits compare against its running sums, so they start where the run did.
    // The session's generator: its seed is the replay's, then this many draws were made before
    // the run began.
    std::uint64_t draws = 0;
    double time = 0, unscaledTime = 0;
    float timeScale = 1;
    std::uint64_t frame = 0;
    bool services = false;  // the run was started from home (the two managers exist)
    bool adLoaded = false;  // the advertisement manager held a loaded advertisement
    bool signedIn = false;  // the leaderboards were signed in
    bool paused = false;
    bool sound = true, music = true;
    bool operator==(const Start&) const = default;
};

struct Replay {
    int version = 1;
    std::string build;
    std::uint64_t seed = 0;
    Start start;
    std::vector<Input> inputs;
    Result result;
};

inline constexpr const char* kFormat = "tumblet-replay";
inline constexpr int kVersion = 1;
inline constexpr std::size_t kMaxBytes = 1 << 20;
// Draws made before a run that a replay may ask to skip. The garden draws about one a second,
// so this is months of play, and a few milliseconds of the verifier's time at most.
inline constexpr std::uint64_t kMaxDraws = 1ull << 24;

// This build's id: the game's version and a digest of the tuning data, so a replay from a build
// whose same inputs could give another run is told apart.
std::string BuildId();
// The id for the tuning file's text (BuildId reads the one the build ships).
std::string BuildIdFor(std::string_view tuningText);

// False with `error` when the text is not a replay: malformed, too large, or out of range.
bool Parse(std::string_view text, Replay& out, std::string& error);
// One JSON object on one line.
std::string Write(const Replay& replay);

enum class Outcome { kVerified, kMismatch, kMalformed, kOtherBuild };
struct Verdict {
    Outcome outcome;
    std::string reason;
    Result result;  // as replayed
};
struct VerifyLimits {
    std::int64_t maxFrames = 60 * 60 * 60 * 3;  // three hours of play
    double maxSeconds = 30;                     // of the verifier's own time
};
// Plays the replay headless as fast as it goes and compares what it comes to with its claim.
// Callable from several threads; the plays take turns (see Player).
Verdict Verify(std::string_view text, const VerifyLimits& limits = {});
// The same with the game's data already loaded (tests, a server that keeps it) and the id of
// that data.
Verdict Verify(std::string_view text, const VerifyLimits& limits, const scenes::GameData& data,
               const std::string& buildId);
// The same for a replay its caller has parsed already.
Verdict Verify(const Replay& parsed, const VerifyLimits& limits, const scenes::GameData& data,
               const std::string& buildId);
Verdict Verify(const Replay& parsed, const VerifyLimits& limits = {});

// The first field of `a` and `b` that differs, in the order of Result, or "" when none does.
std::string FirstDifference(const Result& a, const Result& b);

// The data BuildId and Verify use: the shipped tuning file, loaded once. Null with `error` when
// it cannot be read.
const scenes::GameData* SharedGameData(std::string& error);

}  // namespace replay
