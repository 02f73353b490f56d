// The CPU the game's real window costs, beside a bare SDL program that opens its window the same
// way (the same renderer, logical size and window size) and draws the same list of sprites the
// game's frame draws. Needs a display (run it under Xvfb); without one it skips.
//
// Each repetition starts the game (the full garden, or a run the creature walks without a tap),
// lets it settle, reads its CPU time from /proc over five seconds, stops it, then does the same
// with the bare program: the ratio is taken pair by pair, so a machine whose load drifts moves
// both sides alike.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/game.hpp"
#include "bench/game_data.hpp"
#include "common/save_keys.hpp"
#include "core/progress_store.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kSettleSeconds = 2.0;
constexpr double kMeasureSeconds = 5.0;

// Every textured quad a frame draws, as the bare program's list: "x y w h degrees flipX flipY
// opaque" in logical pixels, then the picture's triangles ("p", one id for each picture at one
// size, its corners given the first time) or a label's text ("t"). The first backdrop picture
// (the sky) is opaque.
// A label's text on one line of the list.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

class QuadRecorder final : public core::RenderBackend {
  public:
    void BeginFrame(core::Color) override { lines.str(""), count = 0, ids.clear(); }
    void DrawTriangles(const std::vector<core::ScreenVertex>&, const std::vector<int>&) override {}
    void DrawSprite(const core::SpriteDraw& sprite) override {
        if (sprite.image == nullptr || !*sprite.image || sprite.tint.a <= 0) return;
        const core::Mesh& m = **sprite.image;
        const float sx = std::abs(sprite.scale.x), sy = std::abs(sprite.scale.y);
        const float w = (m.maxX - m.minX) * sx, h = (m.maxY - m.minY) * sy;
        if (w < 0.5f || h < 0.5f) return;
        lines << sprite.at.x + m.minX * sx << ' ' << sprite.at.y - m.maxY * sy << ' ' << w << ' '
              << h << ' ' << -sprite.degrees << ' ' << (sprite.scale.x < 0) << ' '
              << (sprite.scale.y < 0) << ' ' << (count == 0);
        const auto key = std::make_tuple(&m, std::lround(w * 8), std::lround(h * 8));
        auto [at, fresh] = ids.emplace(key, static_cast<int>(ids.size()));
        lines << " p " << at->second << ' ' << (fresh ? m.vertices.size() : 0);
        auto channel = [](float c, float tint) {
            return std::lround(std::clamp(c * tint, 0.0f, 1.0f) * 255);
        };
        if (fresh) {
            for (const core::Mesh::Vertex& v : m.vertices)
                lines << ' ' << (v.x - m.minX) * sx << ' ' << (m.maxY - v.y) * sy << ' '
                      << channel(v.color.r, sprite.tint.r) << ' '
                      << channel(v.color.g, sprite.tint.g) << ' '
                      << channel(v.color.b, sprite.tint.b) << ' '
                      << channel(v.color.a, sprite.tint.a);
            lines << ' ' << m.indices.size();
            for (int i : m.indices) lines << ' ' << i;
        }
        lines << '\n';
        ++count;
    }
    void DrawText(const std::string& text, core::Vec2 at, const core::TextStyle& style) override {
        // About a DejaVu Bold label's box.
        const float w = style.fontSize * 0.62f * static_cast<float>(text.size());
        const float h = style.fontSize * 1.2f;
        lines << at.x - w / 2 << ' ' << at.y - h / 2 << ' ' << w << ' ' << h << " 0 0 0 0 t "
              << style.fontSize << ' ' << OneLine(text) << '\n';
        ++count;
    }
    void EndFrame() override {}
    bool SavePng(const std::string&, std::string&) override { return false; }
    std::ostringstream lines;
    int count = 0;
    std::map<std::tuple<const core::Mesh*, long, long>, int> ids;
};

// The list a frame of that scene draws (by default once settled), written to `path`; its number
// of quads.
int RecordQuads(bool run, const std::string& path,
                int frames = static_cast<int>(kSettleSeconds * 60)) {
    core::MemoryStore store;
    core::NullAudioBackend audio;
    bench::FillGarden(store);
    app::Game game(store, audio, 42, bench::ShippedGameData());
    game.Start(run ? app::kRunScene : app::kHomeScene);
    for (int i = 0; i < frames; ++i) game.Frame({});
    QuadRecorder recorder;
    game.engine().Render(recorder);
    std::ofstream(path) << recorder.lines.str();
    return recorder.count;
}

// A program's arguments and its environment (`env` before this process's own) as
// posix_spawn takes them.
struct CommandLine {
    CommandLine(std::vector<std::string> args, std::vector<std::string> env)
        : strings(std::move(args)), envStrings(std::move(env)) {
        for (std::string& a : strings) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
        for (std::string& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    std::vector<std::string> strings, envStrings;
    std::vector<char*> argv, envp;
};

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& output) {
    CommandLine line(args, env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, line.argv[0], &actions, nullptr, line.argv.data(), line.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// User and system seconds of every thread of the process so far; negative once it is gone.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13; ++i) fields >> field;
    if (field == "Z") return -1;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Share of one core the process used over the measured span after it settled; negative if it
// ended early.
double MeasureCpu(pid_t pid) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const double c0 = CpuSeconds(pid), t0 = Now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
    const double c1 = CpuSeconds(pid), t1 = Now();
    if (c0 < 0 || c1 < 0) return -1;
    return (c1 - c0) / (t1 - t0);
}

bool StopAndReap(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text after `prefix` up to the end of its line, in the game's log; empty if absent.
std::string LogValue(const std::string& log, const std::string& prefix) {
    const size_t at = log.rfind(prefix);
    if (at == std::string::npos) return "";
    const size_t from = at + prefix.size();
    return log.substr(from, log.find('\n', from) - from);
}

// The game measured: this build's, or another build's named by TUMBLET_WINDOW_GAME (to set an
// older build beside it).
std::string GameBinary() {
    const char* other = std::getenv("TUMBLET_WINDOW_GAME");
    return other != nullptr && other[0] != '\0' ? other : TUMBLET_BINARY;
}

// Args: scene (0 the full garden, 1 a walking run), fullscreen (0: a 540 x 960 window; 1: a
// 1920 x 1080 window over the whole screen, the pixels fullscreen draws, which needs no window
// manager; 2: fullscreen itself, which under Xvfb needs a window manager running), the game's
// renderer setting (0 auto, 1 software, 2 accelerated); the bare program draws with the renderer
// the game says it took.
void BM_WindowCpu(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    const bool run = state.range(0) != 0;
    const bool fullscreen = state.range(1) != 0;
    const bool real = state.range(1) == 2;
    const char* const kRenderers[] = {"auto", "software", "accelerated"};
    const char* setting = kRenderers[std::clamp<int64_t>(state.range(2), 0, 2)];
    const fs::path dir = fs::temp_directory_path() / ("tumblet_window_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config/tumblet");
    {
        auto opened = core::SqliteStore::Open((dir / "save").string());
        if (!opened.store) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        bench::FillGarden(*opened.store);
    }
    const std::string quads = (dir / "quads.txt").string();
    const int quadCount = RecordQuads(run, quads);
    const std::string gameLog = (dir / "game.log").string(), bareLog = (dir / "bare.log").string();
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                          "XDG_DATA_HOME=" + (dir / "data").string(),
                                          "XDG_STATE_HOME=" + (dir / "state").string()};

    double gameSum = 0, bareSum = 0, ratioMin = 1e9, ratioMax = 0;
    std::vector<double> ratios;
    std::string renderer, gameFps, bareFps;
    for (auto _ : state) {
        // A fresh settings file each time: the game keeps its window's place in it.
        std::ofstream(dir / "config/tumblet/settings.json")
            << (real         ? "{\"fullscreen\": true"
                : fullscreen ? "{\"windowX\": 0, \"windowY\": 0, \"windowWidth\": 1920, "
                               "\"windowHeight\": 1080"
                             : "{\"windowWidth\": 540, \"windowHeight\": 960")
            << ", \"renderer\": \"" << setting << "\"}\n";
        const pid_t game = Spawn({GameBinary(), "--verbose", "--save-dir", (dir / "save").string(),
                                  "--scene", run ? "run" : "home", "--seed", "42"},
                                 env, gameLog);
        const double gameCpu = game > 0 ? MeasureCpu(game) : -1;
        if (game > 0) StopAndReap(game);
        const std::string log = ReadFile(gameLog);
        renderer = LogValue(log, "drawing with the renderer ");
        gameFps = LogValue(log, "frames per second: ");
        std::vector<std::string> bareArgs = {TUMBLET_BARE_WINDOW, "--sprites", quads, "--seconds",
                                             "3600"};
        if (renderer == "software") bareArgs.insert(bareArgs.end(), {"--renderer", "software"});
        if (fullscreen) bareArgs.insert(bareArgs.end(), {"--size", "1920x1080"});
        if (real) bareArgs.emplace_back("--fullscreen");
        const pid_t bare = Spawn(bareArgs, env, bareLog);
        const double bareCpu = bare > 0 ? MeasureCpu(bare) : -1;
        if (bare > 0) StopAndReap(bare);
        bareFps = LogValue(ReadFile(bareLog), "frames per second: ");
        if (gameCpu < 0 || bareCpu <= 0) {
            state.SkipWithError("the game or the bare program did not keep running");
            break;
        }
        gameSum += gameCpu;
        bareSum += bareCpu;
        ratios.push_back(gameCpu / bareCpu);
        ratioMin = std::min(ratioMin, gameCpu / bareCpu);
        ratioMax = std::max(ratioMax, gameCpu / bareCpu);
    }
    fs::remove_all(dir);
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const double n = static_cast<double>(ratios.size());
    state.counters["gameCpu%"] = 100 * gameSum / n;
    state.counters["bareCpu%"] = 100 * bareSum / n;
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["ratioMin"] = ratioMin;
    state.counters["ratioMax"] = ratioMax;
    state.counters["sprites"] = quadCount;
    state.counters["gameFps"] = std::atof(gameFps.c_str());
    state.counters["bareFps"] = std::atof(bareFps.c_str());
    state.SetLabel(renderer.empty() ? "renderer unknown" : renderer);
}
BENCHMARK(BM_WindowCpu)
    ->ArgNames({"run", "fullscreen", "renderer"})
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 2}})
    ->Args({0, 2, 1})
    ->Args({1, 2, 1})
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Seconds from the start of a process until it prints a line holding `marker`; negative if it
// ended or took 20 s. The process is stopped afterwards.
double SecondsToLine(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& marker, std::string* output = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    CommandLine line(args, env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const double start = Now();
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, line.argv[0], &actions, nullptr, line.argv.data(), line.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    double seconds = -1;
    if (failed == 0) {
        std::string seen;
        char buffer[4096];
        ssize_t got = 0;
        for (;;) {
            // Waits for output at most until the 20 s are up, so a quiet process cannot hang it.
            pollfd ready{fds[0], POLLIN, 0};
            const int left = static_cast<int>((20 - (Now() - start)) * 1000);
            if (left <= 0 || poll(&ready, 1, left) <= 0) break;
            if ((got = read(fds[0], buffer, sizeof buffer)) <= 0) break;
            seen.append(buffer, static_cast<size_t>(got));
            if (seen.find(marker) != std::string::npos) {
                seconds = Now() - start;
                break;
            }
        }
        if (output != nullptr) *output = seen;
        StopAndReap(pid);
    }
    close(fds[0]);
    return seconds;
}

// Process start to the first frame shown in a 540 x 960 window of the full garden: arg 1 the
// game, 0 the bare program with the sprites of the game's first frame (it starts SDL_ttf and the
// sound device, fills their pictures from the same triangles, then presents), 2 the same with
// discs for pictures (the window's own start).
void BM_WindowStart(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    const bool game = state.range(0) == 1;
    const bool discs = state.range(0) == 2;
    const fs::path dir = fs::temp_directory_path() / ("tumblet_wstart_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config/tumblet");
    {
        auto opened = core::SqliteStore::Open((dir / "save").string());
        if (!opened.store) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        bench::FillGarden(*opened.store);
    }
    std::ofstream(dir / "config/tumblet/settings.json")
        << "{\"windowWidth\": 540, \"windowHeight\": 960}\n";
    const std::string quads = (dir / "quads.txt").string();
    RecordQuads(false, quads, 1);  // what the game's first frame draws
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                          "XDG_DATA_HOME=" + (dir / "data").string(),
                                          "XDG_STATE_HOME=" + (dir / "state").string()};
    // The game's choice of renderer, for the bare program to take too.
    std::string said;
    SecondsToLine({GameBinary(), "--verbose", "--save-dir", (dir / "save").string()}, env,
                  "first frame shown", &said);
    const bool software = said.find("drawing with the renderer software") != std::string::npos;
    for (auto _ : state) {
        std::vector<std::string> args =
            game ? std::vector<std::string>{GameBinary(), "--verbose", "--save-dir",
                                            (dir / "save").string()}
                 : std::vector<std::string>{TUMBLET_BARE_WINDOW, "--sprites", quads, "--seconds",
                                            "60"};
        if (!game && software) args.insert(args.end(), {"--renderer", "software"});
        if (discs) args.emplace_back("--discs");
        const double seconds = SecondsToLine(args, env, game ? "first frame shown" : "frame 1");
        if (seconds < 0) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_WindowStart)
    ->ArgName("game")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
