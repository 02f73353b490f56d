#pragma once

// The command line.

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::string script;  // "-" reads standard input
    std::string saveDir;
    std::optional<uint64_t> seed;
    std::string scene = "home";
    std::string replay;    // a replay to play in place of the game
    std::string verify;    // a replay to check without a window
    bool verbose = false;  // the platform log also goes to standard error
    // The score server for this session, in place of the `leaderboardServer` setting.
    std::string leaderboardServer;
    bool help = false;
    bool version = false;
};

// False with `error` set for an unknown flag or a bad value.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
std::string Usage();

}  // namespace app
