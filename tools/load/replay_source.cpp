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

// Plays one run headless with a seeded tapper and returns its replay; empty when it never ended.
std::string RecordOne(const scenes::GameData& data, std::uint64_t seed, double seconds) {
    core::MemoryStore store;
    core::NullAudioBackend audio;
    app::Game game(store, audio, seed, data);
    std::string replay;
    game.onRunRecorded = [&](const replay::Replay& run, bool) { replay = replay::Write(run); };
    game.Start(app::kRunScene);
    std::mt19937_64 random(seed);
    const std::int64_t calm = static_cast<std::int64_t>(seconds * 60);
    std::int64_t nextTap = 30;
    // A tapper with a steady hand until the time is up, then a hurried one: every run ends.
    for (std::int64_t frame = 0; frame < calm + 60 * 60 && replay.empty(); ++frame) {
        core::PlatformInput input;
        if (frame == nextTap) {
            input.tapBegan = true;
            input.tapPosition = {core::kScreenWidth / 2, core::kScreenHeight * 0.6f};
            nextTap += frame < calm ? 20 + static_cast<std::int64_t>(random() % 25) : 3;
        }
        game.Frame(input);
    }
    return replay;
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
