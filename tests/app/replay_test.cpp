// A seed and a script replay the same session whatever the memory layout: one long headless
// session with taps, falls and restarts runs under different heap and stack layouts and must
// print the same dumps, byte for byte.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/app/game_process.hpp"

extern char** environ;

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// Rounds of climbing with uneven taps until a fall, then the revive offer, the results and a new
// run: about 11,600 frames.
std::string LongSession() {
    std::string script;
    int k = 0;
    for (int round = 0; round < 10; ++round) {
        script += "frames 60\n";
        for (int i = 0; i < 40; ++i) {
            k = (k * 7 + 3) % 18;
            script += "tap\nframes " + std::to_string(12 + k) + "\n";
        }
        script +=
            "press CloseSpottedWindow\npress PayToRevive\nframes 100\npress CancelRevive\n"
            "wait 3\ndump\npress Restart\n";
    }
    return script + "dump\n";
}

struct Layout {
    std::string name;
    size_t saveDirPadding;  // extra characters in the save folder's path
    size_t environPadding;  // bytes of an extra environment variable (moves the stack)
    bool fixedAddresses;    // under `setarch -R`: no address randomisation
};

bool SetarchWorks() {
    if (access("/usr/bin/setarch", X_OK) != 0) return false;
    // A container may forbid changing the personality.
    return std::system("/usr/bin/setarch -R /bin/true >/dev/null 2>&1") == 0;
}

// Runs the game on the script under `layout`; its standard output, or "" when it failed.
// (RunGame cannot set the environment or run the game under another program.)
std::string Replay(const Layout& layout, const std::string& scriptPath, const TempDir& scratch) {
    std::string saveDir =
        scratch / ("save" + std::string(layout.saveDirPadding, 'd') + "-" + layout.name);
    std::filesystem::create_directories(saveDir);
    std::string outPath = scratch / (layout.name + ".out");

    std::vector<std::string> args;
    if (layout.fixedAddresses) args = {"/usr/bin/setarch", "-R"};
    for (const char* a :
         {TUMBLET_BINARY, "--headless", "--scene", "run", "--seed", "209", "--script"})
        args.emplace_back(a);
    args.push_back(scriptPath);
    args.push_back("--save-dir");
    args.push_back(saveDir);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (layout.environPadding > 0)
        env.push_back("TUMBLET_REPLAY_PADDING=" + std::string(layout.environPadding, 'p'));

    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return ReadFile(outPath);
}

TEST(ReplayTest, ALongSeededSessionIsTheSameUnderEveryMemoryLayout) {
    TempDir scratch;
    const std::string scriptPath = scratch / "session.txt";
    std::ofstream(scriptPath) << LongSession();

    // Under glibc's allocator about half of all save-folder lengths shift the heap enough to
    // reorder a hash set of pointers, so several lengths make a missed order show at once.
    std::vector<Layout> layouts = {{"plain", 0, 0, false},
                                   {"path5", 5, 0, false},
                                   {"path11", 11, 0, false},
                                   {"path23-environ", 23, 20000, false}};
    if (SetarchWorks())
        layouts.push_back({"path37-fixed", 37, 3000, true});
    else
        std::cerr << "setarch -R is not available here; that layout is left out\n";

    const std::string first = Replay(layouts[0], scriptPath, scratch);
    ASSERT_FALSE(first.empty()) << "the game failed under the first layout";

    // The session must really play: falls that save a best score, and restarts.
    testing_support::Outcome parsed;
    parsed.out = first;
    const auto dumps = parsed.Dumps();
    ASSERT_EQ(dumps.size(), 11u);
    EXPECT_GT(dumps.back().at("frame").get<int>(), 10000);
    int falls = 0;
    for (const auto& d : dumps)
        if (!d.at("run").at("player").at("active").get<bool>()) ++falls;
    EXPECT_GE(falls, 8);
    EXPECT_GT(dumps.back().at("store").value("Highscore", 0), 0);

    for (size_t i = 1; i < layouts.size(); ++i)
        EXPECT_EQ(Replay(layouts[i], scriptPath, scratch), first)
            << "the dumps differ under the layout " << layouts[i].name;
}

// The seeded session's dumps, pinned: a change that moves the hill, the score or anything else
// the dump shows fails here even when it replays the same everywhere. When the game changed on
// purpose, put the hash this test prints in its place.
constexpr uint64_t kSessionHash = 0x69f6e8d88fc581da;

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

TEST(ReplayTest, TheSeededSessionMatchesItsStoredHash) {
    TempDir scratch;
    const std::string scriptPath = scratch / "session.txt";
    std::ofstream(scriptPath) << LongSession();
    const std::string dumps = Replay({"plain", 0, 0, false}, scriptPath, scratch);
    ASSERT_FALSE(dumps.empty()) << "the game failed";
    char now[32];
    std::snprintf(now, sizeof now, "0x%016llx", static_cast<unsigned long long>(Fnv1a(dumps)));
    EXPECT_EQ(Fnv1a(dumps), kSessionHash)
        << "the seeded session plays differently. If the game changed on purpose, set\n"
        << "    constexpr uint64_t kSessionHash = " << now << ";\n"
        << "in tests/app/replay_test.cpp";
}

}  // namespace
