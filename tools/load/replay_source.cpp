#include "tools/load/replay_source.hpp"

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/game.hpp"
#include "core/audio.hpp"
#include "core/progress_store.hpp"
#include "replay/replay.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "scenes/tuning.hpp"

namespace load {

std::vector<std::string> ReadReplays(const std::string& folder, int count, std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    if (ec) {
        error = "cannot read " + folder + ": " + ec.message();
        return {};
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& f : files) {
        if (static_cast<int>(out.size()) == count) break;
        std::ifstream in(f, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        out.push_back(s.str());
    }
    if (static_cast<int>(out.size()) < count) {
        error = folder + " holds " + std::to_string(out.size()) + " replays, not " +
                std::to_string(count);
    }
    return out;
}

namespace {

// One run in play, frame by frame.
class Run {
  public:
    Run(const scenes::GameData& data, std::uint64_t seed) : game_(store_, audio_, seed, data) {
        game_.onRunRecorded = [this](const replay::Replay& run, bool) {
            replay_ = replay::Write(run);
        };
        game_.Start(app::kRunScene);
        manager_ = game_.engine().FindFirst<run::ManagerGame>();
    }
    bool Over() const { return !replay_.empty(); }
    // The creature fell (the run shows its end a moment later).
    bool Fallen() const {
        const run::ManagerGame* m = manager_.get();
        const run::PlayerController* p = m ? m->player.get() : nullptr;
        return Over() || !p || !p->gameObject().activeSelf();
    }
    const std::string& replay() const { return replay_; }
    std::int64_t frame() const { return frame_; }
    // Plays `frames` frames, the first with a tap when `tap`; false once the run is over.
    bool Play(std::int64_t frames, bool tap) {
        for (std::int64_t k = 0; k < frames && !Over(); ++k, ++frame_) {
            core::PlatformInput input;
            if (tap && k == 0) {
                input.tapBegan = true;
                input.tapPosition = {core::kScreenWidth / 2, core::kScreenHeight * 0.6f};
            }
            game_.Frame(input);
        }
        return !Over();
    }

  private:
    core::MemoryStore store_;
    core::NullAudioBackend audio_;
    app::Game game_;
    core::Ref<run::ManagerGame> manager_;
    std::string replay_;
    std::int64_t frame_ = 0;
};

// The wait before a tap: the first try is a steady hand's, later ones tap sooner or wait longer.
std::int64_t Wait(std::mt19937_64& random, int trial) {
    return trial == 0 ? 20 + static_cast<std::int64_t>(random() % 25)
                      : static_cast<std::int64_t>(random() % 70);
}

// Waits `wait` frames and taps: whether the creature still stands.
bool Stands(Run& run, std::int64_t wait) {
    return run.Play(wait, false) && !run.Fallen() && run.Play(1, true) && !run.Fallen();
}

// Plays one run headless for about `seconds` and returns its replay; empty when it never ended.
// A tapper with a steady hand falls within seconds, so this one searches its taps depth first:
// where the creature fell, the last tap's wait is tried again with other values, and once five
// have failed, the tap before it; each retry plays the run again from the start (the game is
// deterministic, and a run costs only milliseconds). Once the time is up a hurried hand ends the
// run.
std::string RecordOne(const scenes::GameData& data, std::uint64_t seed, double seconds) {
    constexpr int kTries = 5, kRetries = 3000;
    struct Tap {
        std::int64_t wait;
        int tries;
    };
    std::mt19937_64 random(seed);
    const std::int64_t calm = static_cast<std::int64_t>(seconds * 60);
    std::vector<Tap> taps;
    auto run = std::make_unique<Run>(data, seed);
    run->Play(30, false);
    for (int retries = 0; run->frame() < calm;) {
        taps.push_back({Wait(random, 0), 1});
        if (Stands(*run, taps.back().wait)) continue;
        for (bool standing = false; !standing;) {
            while (!taps.empty() && taps.back().tries == kTries) taps.pop_back();
            if (taps.empty() || ++retries > kRetries) return {};
            taps.back().wait = Wait(random, taps.back().tries++);
            run = std::make_unique<Run>(data, seed);
            run->Play(30, false);
            standing = std::all_of(taps.begin(), taps.end(),
                                   [&run](const Tap& tap) { return Stands(*run, tap.wait); });
        }
    }
    while (run->frame() < calm + 60 * 60 && run->Play(3, false) && run->Play(1, true)) {
    }
    return run->replay();
}

std::string FileName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "%07d.json", i);
    return name;
}

}  // namespace

int RecordReplays(const std::string& folder, int count, std::uint64_t seed, double seconds,
                  int processes, std::string& error) {
    std::filesystem::create_directories(folder);
    scenes::GameData data;
    if (!app::LoadGameData(scenes::DefaultTuningPath(), data, error)) return 0;
    std::vector<pid_t> children;
    // Processes, not threads: each game is the only one in its process.
    for (int k = 0; k < processes; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = k; i < count; i += processes) {
                const std::filesystem::path file = std::filesystem::path(folder) / FileName(i);
                if (std::filesystem::exists(file)) continue;
                std::string replay;
                // A run that never ended takes the next seed along.
                for (std::uint64_t s = seed * 1000003 + static_cast<std::uint64_t>(i);
                     replay.empty(); s += 7919ULL * 1000003) {
                    replay = RecordOne(data, s, seconds);
                }
                std::ofstream(file.string() + ".part", std::ios::binary) << replay;
                std::filesystem::rename(file.string() + ".part", file);
            }
            std::_Exit(0);
        }
        if (pid > 0) children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    if (failed) error = std::to_string(failed) + " recording processes failed";
    return failed ? 0 : count;
}

}  // namespace load
