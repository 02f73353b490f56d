/*
 * Runs a throwaway PostgreSQL for the tests and makes databases on it. The state folder links the
 * calls, even from different processes: StartPgScratch writes "root", where the data lives, and
 * "url", the address, which PgScratchUrl and StopPgScratch read back. "root" is written before
 * initdb so that a start that fails halfway can still be cleared up, and "url" comes last, once
 * the server is up. CreatePgDatabase and DropPgDatabase need only that address.
 */
#include "tests/server/pg_scratch.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>
#include <vector>

#include "server/tokens.hpp"

// POSIX leaves this declaration to the program. It passes the tests' environment on to the child.
extern char** environ;

namespace server_test {
namespace fs = std::filesystem;
namespace {

// The scratch servers' ports: part of the range these tests may use.
constexpr int kFirstPort = 18150, kLastPort = 18159;

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Looks for Debian's layout, one folder per version, and takes the first that has initdb. If the
// parent folder is missing, the error code leaves the loop empty and the result is nullopt.
std::optional<fs::path> PgBin() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        if (fs::exists(entry.path() / "bin" / "initdb")) return entry.path() / "bin";
    }
    return std::nullopt;
}

// Tries a bind on loopback and lets go at once, so the port is looked at but not reserved.
bool PortFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return free;
}

// PostgreSQL refuses to run as root: then it runs as Debian's postgres user.
std::vector<std::string> AsPostgres(std::vector<std::string> argv) {
    // The "--" ends runuser's own options, so that a flag such as -D reaches the PostgreSQL
    // program.
    if (geteuid() != 0) return argv;
    std::vector<std::string> out = {"runuser", "-u", "postgres", "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

}  // namespace

// Waits for the program to end. A failed spawn and a death by signal both give -1, so callers need
// only compare with 0.
int RunProgram(const std::vector<std::string>& argv, bool quiet) {
    std::vector<char*> args;
    // posix_spawnp wants char* but does not change the text. The pointers borrow from argv, which
    // outlives the call, and a null must end the list.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool StartPgScratch(const std::string& state, std::string& why) {
    const std::optional<fs::path> bin = PgBin();
    if (!bin) {
        why = "PostgreSQL is not installed (tools/install-deps installs it)";
        return false;
    }
    // A server left from an earlier start is stopped first; once "root" is overwritten, nothing
    // would lead back to it.
    StopPgScratch(state);
    fs::create_directories(state);
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. StopPgScratch
    // deletes only folders with this prefix, so the two must change together.
    char pattern[] = "/tmp/tumblet-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "cannot make a temporary folder";
        return false;
    }
    const fs::path root = pattern;
    const fs::path data = root / "data";
    // mkdtemp makes the folder private to its owner, so when root made it, the postgres user could
    // not enter it.
    if (geteuid() == 0 && RunProgram({"chown", "postgres:", root.string()}) != 0) {
        why = "cannot hand the folder to the postgres user";
        return false;
    }
    std::ofstream(fs::path(state) / "root") << root.string();
    if (RunProgram(AsPostgres({(*bin / "initdb").string(), "-D", data.string(), "-U", "tumblet",
                               "--auth=trust", "-E", "UTF8", "--no-sync"})) != 0) {
        why = "initdb failed";
        return false;
    }
    int port = kFirstPort;
    while (port <= kLastPort && !PortFree(port)) ++port;
    // One past the last port means that the whole range was taken.
    if (port > kLastPort) {
        why = "no free port for PostgreSQL";
        return false;
    }
    {
        // Only this machine's loopback, and no durability the tests do not need.
        std::ofstream conf(data / "postgresql.conf", std::ios::app);
        // Appended because PostgreSQL keeps the last value given for a setting. The block closes
        // the file before pg_ctl starts the server that reads it.
        conf << "\nport = " << port << "\nlisten_addresses = '127.0.0.1'\n"
             << "unix_socket_directories = '" << root.string() << "'\n"
             << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
             << "max_connections = 200\n";
    }
    // With -w, pg_ctl returns once the server is ready or 60 seconds have passed, so "url" is not
    // written for one that is still starting.
    if (RunProgram(AsPostgres({(*bin / "pg_ctl").string(), "-D", data.string(), "-l",
                               (root / "log").string(), "-w", "-t", "60", "start"})) != 0) {
        why = "pg_ctl start failed; see " + (root / "log").string();
        return false;
    }
    std::ofstream(fs::path(state) / "url")
        << "postgresql://tumblet@127.0.0.1:" << port << "/postgres";
    return true;
}

void StopPgScratch(const std::string& state) {
    const fs::path rootFile = fs::path(state) / "root";
    // Without "root" there is nothing to stop, so a second call does nothing.
    if (!fs::exists(rootFile)) return;
    const fs::path root = ReadFile(rootFile);
    const std::optional<fs::path> bin = PgBin();
    // PostgreSQL keeps this file while it runs. An immediate stop skips the orderly shutdown,
    // which is no loss as the data is deleted next.
    if (bin && fs::exists(root / "data" / "postmaster.pid")) {
        RunProgram(AsPostgres({(*bin / "pg_ctl").string(), "-D", (root / "data").string(), "-m",
                               "immediate", "-w", "stop"}));
    }
    std::error_code ec;
    // An empty or unexpected "root" must not lead to some other folder being deleted.
    if (root.string().starts_with("/tmp/tumblet-pg-")) fs::remove_all(root, ec);
    fs::remove(rootFile, ec);
    fs::remove(fs::path(state) / "url", ec);
}

std::optional<std::string> PgScratchUrl(const std::string& state) {
    const fs::path file = fs::path(state) / "url";
    if (!fs::exists(file)) return std::nullopt;
    return ReadFile(file);
}

// CREATE DATABASE cannot run inside a transaction block, hence nontransaction. The new address
// swaps the last part of the server's: ".../postgres" becomes ".../t_" and the random digits.
std::string CreatePgDatabase(const std::string& serverUrl) {
    const std::string name = "t_" + server::RandomHex(8);
    pqxx::connection c(serverUrl);
    pqxx::nontransaction w(c);
    w.exec("CREATE DATABASE " + name);
    return serverUrl.substr(0, serverUrl.rfind('/') + 1) + name;
}

void DropPgDatabase(const std::string& serverUrl, const std::string& databaseUrl) {
    const std::string name = databaseUrl.substr(databaseUrl.rfind('/') + 1);
    try {
        pqxx::connection c(serverUrl);
        pqxx::nontransaction w(c);
        // FORCE ends sessions still open on the database, which would otherwise make the drop
        // fail.
        w.exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The scratch server is gone with everything on it.
    }
}

}  // namespace server_test
