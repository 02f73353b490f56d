#pragma once

// Runs the real game binary for the tests, in a fresh save folder of its own.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Whether a dumped list (`controls`, `log`, ...) holds `item`.
inline bool Has(const nlohmann::json& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tumblet-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// While it lives, the settings the game reads come from the scratch folder, not the machine's.
struct ScratchConfig {
    explicit ScratchConfig(const TempDir& dir, const std::string& settings = "") {
        std::filesystem::create_directories(dir / "config/tumblet");
        if (!settings.empty()) std::ofstream(dir / "config/tumblet/settings.json") << settings;
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~ScratchConfig() { unsetenv("XDG_CONFIG_HOME"); }
};

struct Outcome {
    int exitCode = -1;
    std::string out, err;
    // Every line of standard output that is a JSON object.
    std::vector<nlohmann::json> Dumps() const {
        std::vector<nlohmann::json> dumps;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.is_object()) dumps.push_back(j);
        }
        return dumps;
    }
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the game with `args`, feeding `input` on standard input, and waits for it.
inline Outcome RunGame(const std::vector<std::string>& args, const std::string& input,
                       const TempDir& scratch) {
    std::string inPath = scratch / "stdin.txt", outPath = scratch / "stdout.txt",
                errPath = scratch / "stderr.txt";
    std::ofstream(inPath) << input;
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(inPath.c_str(), "r", stdin) || !freopen(outPath.c_str(), "w", stdout) ||
            !freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(TUMBLET_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TUMBLET_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome o;
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = ReadFile(outPath);
    o.err = ReadFile(errPath);
    return o;
}

// A game driven line by line through pipes, like an interactive client.
class LiveGame {
  public:
    explicit LiveGame(const std::vector<std::string>& args) {
        int toGame[2], fromGame[2];
        if (pipe(toGame) != 0 || pipe(fromGame) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toGame[0], 0);
            dup2(fromGame[1], 1);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, 2);
            close(toGame[1]);
            close(fromGame[0]);
            std::vector<char*> argv{const_cast<char*>(TUMBLET_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(TUMBLET_BINARY, argv.data());
            _exit(127);
        }
        close(toGame[0]);
        close(fromGame[1]);
        in_ = fdopen(toGame[1], "w");
        out_ = fdopen(fromGame[0], "r");
    }
    ~LiveGame() {
        if (in_) fclose(in_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    void Send(const std::string& line) {
        fputs((line + "\n").c_str(), in_);
        fflush(in_);
    }
    // Sends `dump` and reads its answer.
    nlohmann::json Dump() {
        Send("dump");
        char* line = nullptr;
        size_t size = 0;
        nlohmann::json j;
        if (getline(&line, &size, out_) > 0) j = nlohmann::json::parse(line, nullptr, false);
        free(line);
        return j;
    }
    pid_t pid() const { return pid_; }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Sends `signal` and waits up to `seconds` for the game to end: its exit status as a shell
    // reports it, or -1 when it is still running (it is killed then).
    int Signal(int signal, double seconds) {
        kill(pid_, signal);
        int status = 0;
        for (double waited = 0; waited < seconds; waited += 0.01) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10'000);
        }
        Kill();
        return -1;
    }

  private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

// Taps every 25 frames until the creature falls; the last dump.
inline nlohmann::json ClimbUntilTheFall(LiveGame& game) {
    nlohmann::json d;
    for (int i = 0; i < 200; ++i) {
        game.Send("tap");
        game.Send("frames 25");
        d = game.Dump();
        if (!d.at("run").at("player").at("active").get<bool>()) break;
    }
    return d;
}

}  // namespace testing_support
