/*
 * Turns the command line into a ServerOptions. Parsing starts from the defaults and lets each flag
 * overwrite its own field, so the last of a repeated flag wins. The first bad argument ends it
 * with a message and no options. Numeric values go through one helper that checks both syntax and
 * range.
 */
#include "server/options.hpp"

#include <charconv>
#include <cstdlib>
#include <thread>

namespace server {

// The defaults told here are copies: the port 8080 lives in HttpOptions and the 16 connections in
// ServerOptions, so change both together.
const char* const kServerUsage =
    "usage: tumblet-server [options]\n"
    "  --database URL          sqlite:PATH (default "
    "sqlite:$XDG_DATA_HOME/tumblet-server/scores.db)\n"
    "                          or postgresql://USER@HOST:PORT/NAME\n"
    "  --bind ADDR             the address to listen on (default 127.0.0.1)\n"
    "  --port N                the port (default 8080)\n"
    "  --web DIR               also serve the web build from DIR\n"
    "  --threads N             request threads (default: 4 a core, 32 at least)\n"
    "  --connections N         database connections that write (default 16)\n"
    "  --read-connections N    database connections that only read (default 16)\n"
    "  --verifiers N           replays played at once (default: the number of cores)\n"
    "  --worker NAME           this server's name among those on one database\n"
    "  --max-frames N          the longest replay verified, in frames (default 216000)\n"
    "  --verify-seconds S      the time one verification may take (default 20)\n"
    "  --runs-per-minute N     runs a player may send per minute (default 30)\n"
    "  --posts-per-minute N    requests an address may send per minute (default 120)\n"
    "  --help                  this text\n";

std::string DefaultDatabasePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is passed over as if unset.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // Without a HOME the path starts at the working directory.
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/tumblet-server/scores.db";
}

namespace {

// The whole text must be the number: "80x" stops the parse before the end and fails. On failure
// `out` keeps its old value.
template <typename T>
bool Number(const std::string& text, T& out, T min, T max) {
    T value{};
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || value < min || value > max) return false;
    out = value;
    return true;
}

}  // namespace

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    ServerOptions o;
    o.database = "sqlite:" + DefaultDatabasePath();
    // Most request threads wait on a verification; the rest must still serve the boards.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // 4 cores give 16, raised to 32; 16 cores give 64; 100 cores give 400, cut to 256.
    o.http.threads = std::min(256, std::max(32, 4 * cores));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h") {
            o.help = true;
            // Parsing goes on after --help, so a bad argument later on still fails.
            continue;
        }
        // Past this point each option takes a value, so a last argument standing alone is an
        // error.
        if (i + 1 >= args.size()) {
            error = flag.starts_with("--") ? flag + " needs a value" : "unknown argument " + flag;
            return std::nullopt;
        }
        // Steps over the value, so the loop's own increment lands on the next flag.
        const std::string& value = args[++i];
        bool ok = true;
        double perMinute = 0;
        if (flag == "--database") {
            o.database = value;
            // Only the prefix is checked here; whether the database opens shows later, in OpenDb.
            ok = value.starts_with("sqlite:") || value.starts_with("postgresql://") ||
                 value.starts_with("postgres://");
        } else if (flag == "--bind") {
            o.http.bind = value;
            ok = !value.empty();
        } else if (flag == "--port") {
            ok = Number(value, o.http.port, 1, 65535);
        } else if (flag == "--web") {
            o.http.webDir = value;
            ok = !value.empty();
        } else if (flag == "--threads") {
            ok = Number(value, o.http.threads, 1, 256);
        } else if (flag == "--connections") {
            ok = Number(value, o.connections, 1, 256);
        } else if (flag == "--read-connections") {
            ok = Number(value, o.readConnections, 1, 256);
        } else if (flag == "--verifiers") {
            ok = Number(value, o.verifiers, 1, 256);
        } else if (flag == "--worker") {
            o.api.worker = value;
            ok = !value.empty() && value.size() <= 64;
        } else if (flag == "--max-frames") {
            // The type is named because the bounds, an int and a long long, would make its
            // deduction ambiguous.
            ok = Number<std::int64_t>(value, o.api.budget.maxFrames, 1, 60LL * 60 * 60 * 24);
        } else if (flag == "--verify-seconds") {
            ok = Number(value, o.api.budget.maxSeconds, 0.01, 3600.0);
        } else if (flag == "--runs-per-minute") {
            ok = Number(value, perMinute, 0.01, 1e9);
            o.api.runsPerMinutePerPlayer = perMinute;
        } else if (flag == "--posts-per-minute") {
            ok = Number(value, perMinute, 0.01, 1e9);
            o.api.postsPerMinutePerAddress = perMinute;
            // The burst only grows: 600 a minute raises it from 60 to 300, while 30 a minute would
            // give 15 and leaves it at 60.
            o.api.postsBurstPerAddress = std::max(o.api.postsBurstPerAddress, perMinute / 2);
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + flag + ": " + value;
            return std::nullopt;
        }
    }
    // Zero can only mean the flag was not given, as --verifiers refuses anything under 1.
    if (o.verifiers == 0) o.verifiers = cores;
    return o;
}

}  // namespace server
