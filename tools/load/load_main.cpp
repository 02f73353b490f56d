// tumblet-load: the score server under load, on this machine's loopback only, bounded in count
// and time. It starts tumblet-server itself (so it can kill it), fills the database with stored
// runs, sends every player's runs from client threads that keep their own queue, reads the
// boards meanwhile, optionally kills the server at random moments, and at the end checks that
// every run answered 201 is ranked, once.

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/store.hpp"
#include "server/tokens.hpp"
#include "tools/load/prefill.hpp"
#include "tools/load/replay_source.hpp"

// Turns the command line into Options, has replays recorded and the database filled, then drives a
// spawned server over HTTP and prints a PASS or FAIL report. The order matters: recording forks,
// so it runs before main starts threads, and the stored runs are committed before the server opens
// the database. During the load, client, reader, killer and sampler threads share the server
// object, the latency lists and the map of accepted runs, with mutexes or atomics around what
// changes. Once they are joined, main alone compares that map with what the restarted server
// answers and with counts read straight from the database.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The limits and defaults in this text are copies: Options holds the real defaults and Parse
// enforces most of the ranges, so a change to one needs the other.
const char* const kUsage =
    "usage: tumblet-load --server PATH --database URL [options]\n"
    "  --server PATH        the tumblet-server to start (on 127.0.0.1)\n"
    "  --database URL       sqlite:PATH or postgresql://... (a scratch database: it is filled)\n"
    "  --port N             its port (default 18160)\n"
    "  --players N          players (default 1000, at most 100000)\n"
    "  --runs N             runs each (default 10, at most 100)\n"
    "  --clients N          client threads (default 32, at most 128)\n"
    "  --prefill N          runs stored before the load (default 1000000, at most 5000000)\n"
    "  --replays DIR        the replays to send, one a file; what it lacks is recorded first\n"
    "  --record-seconds S   about how long the recorded runs last (default 60)\n"
    "  --kill-every S       kill the server (SIGKILL) at random moments about S seconds apart\n"
    "  --verifiers N        the server's replay players (default: its own default)\n"
    "  --time-limit S       give up after S seconds (default 1800)\n"
    "  --seed N             the seed of the recorded runs and of the kills (default 1)\n";

// Empty strings mark the three required options as not given. A killEvery of 0 means no killer
// thread, and a verifiers of 0 means the flag is not passed on to the server.
struct Options {
    std::string server, database, replays;
    int port = 18160, players = 1000, runs = 10, clients = 32, verifiers = 0;
    long prefill = 1000000;
    double killEvery = 0, timeLimit = 1800, recordSeconds = 60;
    std::uint64_t seed = 1;
};

// Reads the arguments as pairs of flag and value; a repeated flag keeps its last value. The result
// is whether error is still empty at the end, so the caller must pass in an empty error string.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Tested before the flag's name is looked at, so a last argument standing alone is
        // reported as lacking a value even when the option is unknown.
        if (i + 1 >= argc) {
            error = flag + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        // The std::sto* calls throw on text that is not a number and on one too large for the
        // type; both end up as the same "bad value" message.
        try {
            if (flag == "--server")
                o.server = value;
            else if (flag == "--database")
                o.database = value;
            else if (flag == "--replays")
                o.replays = value;
            else if (flag == "--port")
                o.port = std::stoi(value);
            else if (flag == "--players")
                o.players = std::stoi(value);
            else if (flag == "--runs")
                o.runs = std::stoi(value);
            else if (flag == "--clients")
                o.clients = std::stoi(value);
            else if (flag == "--verifiers")
                o.verifiers = std::stoi(value);
            else if (flag == "--prefill")
                o.prefill = std::stol(value);
            else if (flag == "--kill-every")
                o.killEvery = std::stod(value);
            else if (flag == "--time-limit")
                o.timeLimit = std::stod(value);
            else if (flag == "--record-seconds")
                o.recordSeconds = std::stod(value);
            else if (flag == "--seed")
                o.seed = std::stoull(value);
            else {
                error = "unknown option " + flag;
                return false;
            }
        } catch (const std::exception&) {
            error = "bad value for " + flag + ": " + value;
            return false;
        }
    }
    // Ranges are checked after all the flags are read, and the first failing test supplies the
    // message. The limits also keep later arithmetic within int, such as players times runs.
    if (o.server.empty() || o.database.empty() || o.replays.empty())
        error = "--server, --database and --replays are needed";
    else if (o.port < 1024 || o.port > 65535)
        error = "--port is 1024 to 65535";
    else if (o.players < 1 || o.players > 100000)
        error = "--players is 1 to 100000";
    else if (o.runs < 1 || o.runs > 100)
        error = "--runs is 1 to 100";
    else if (o.clients < 1 || o.clients > 128)
        error = "--clients is 1 to 128";
    else if (o.prefill < 0 || o.prefill > 5000000)
        error = "--prefill is 0 to 5000000";
    else if (o.timeLimit <= 0 || o.timeLimit > 7200)
        error = "--time-limit is up to 7200 s";
    else if (o.recordSeconds <= 0 || o.recordSeconds > 600)
        error = "--record-seconds is up to 600";
    return error.empty();
}

// ---- the server under load ----

class ServerProcess {
  public:
    // Keeps a reference, not a copy, so the Options must outlive this object; main declares them
    // first.
    explicit ServerProcess(const Options& o) : o_(o) {}
    // Ends the child on each return from main after construction, so the error paths need no stop
    // of their own.
    ~ServerProcess() { Stop(SIGTERM); }

    // Spawns the server and returns true only once a board read has answered 200, so callers may
    // send requests straight away. After a false return the child may still exist, if it ran but
    // never answered; pid_ then still names it, and Stop can end it.
    bool Start() {
        std::vector<std::string> args = {o_.server, "--database", o_.database, "--bind",
                                         "127.0.0.1", "--port", std::to_string(o_.port),
                                         // Every client is on this one address.
                                         "--posts-per-minute", "100000000", "--runs-per-minute",
                                         "100000000"};
        if (o_.verifiers > 0) {
            args.push_back("--verifiers");
            args.push_back(std::to_string(o_.verifiers));
        }
        // These pointers lead into the strings of args, so they are taken after the last
        // push_back: a growing vector moves its strings and would leave the pointers dangling. The
        // list must end in a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Sends the server's standard output to /dev/null so it does not mix with the report; its
        // standard error still reaches the terminal.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // The path is used as given, with no search through PATH. The error comes back as the
        // return value rather than in errno.
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return false;
        pid_ = pid;
        // Up when it answers.
        httplib::Client probe("127.0.0.1", o_.port);
        probe.set_connection_timeout(0, 200000);
        // 300 tries with 100 ms between them give the server at least 30 seconds to come up.
        for (int i = 0; i < 300; ++i) {
            if (auto r = probe.Get("/api/v1/boards/score?limit=1"); r && r->status == 200) {
                return true;
            }
            int status = 0;
            // WNOHANG returns 0 while the child runs and its pid once it has ended. That call also
            // reaps it, so pid_ is cleared at once: the number may be given to another process
            // later.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Sends the signal and blocks until the server has ended, so a following Start never overlaps
    // the old process. Without a running server it does nothing, which makes a second call
    // harmless.
    void Stop(int signal) {
        if (pid_ <= 0) return;
        // Must come before the kill: once the process is reaped, its entry under /proc is gone and
        // its CPU time can no longer be read from there.
        SampleCpu();
        // The workers go with it: they end when their server's pipe closes.
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        // Moves the ended server's figures into the totals and clears the current ones, so nothing
        // counts twice. With 12 s before a kill and 3 s since, serverCpu() gives 12 + 3 = 15.
        totalServerCpu_ += lastServerCpu_;
        totalWorkerCpu_ += lastWorkerCpu_;
        lastServerCpu_ = lastWorkerCpu_ = 0;
    }
    // CPU seconds of the server itself and of its replay workers, over every start.
    void SampleCpu() {
        if (pid_ <= 0) return;
        // CpuOf gives 0 when a process can't be read, and the workers' sum drops when one exits.
        // Keeping the larger value stops a late sample from lowering the figure.
        lastServerCpu_ = std::max(lastServerCpu_, CpuOf(pid_));
        double workers = 0;
        // A worker is in the children list of the thread that started it.
        std::error_code ec;
        // With the error code argument, a task directory that can't be opened gives an empty walk
        // instead of an exception.
        for (const auto& task :
             fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec)) {
            std::ifstream list(task.path() / "children");
            int child;
            while (list >> child) workers += CpuOf(child);
        }
        lastWorkerCpu_ = std::max(lastWorkerCpu_, workers);
    }
    double serverCpu() const { return totalServerCpu_ + lastServerCpu_; }
    double workerCpu() const { return totalWorkerCpu_ + lastWorkerCpu_; }
    bool running() const { return pid_ > 0; }

  private:
    // Reads user and system time from /proc/PID/stat and turns clock ticks into seconds: 250 + 50
    // ticks at 100 a second are 3.0 s. A process that is gone gives 0.
    static double CpuOf(int pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The second field is the program's name in parentheses and may itself hold spaces or a
        // ')', so counting starts after the last one. What follows ") " is field 3, hence the loop
        // below starting at 3 to reach utime at 14 and stime at 15.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stod(field);
            if (i == 15) stime = std::stod(field);
        }
        return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    const Options& o_;
    // Above 0 exactly while a child has been started and not yet reaped. Stop tests this before it
    // signals, since kill with -1 would address every process the user may signal.
    pid_t pid_ = -1;
    // The last figures belong to the server now running, the totals to those already stopped.
    double lastServerCpu_ = 0, lastWorkerCpu_ = 0, totalServerCpu_ = 0, totalWorkerCpu_ = 0;
};

// ---- figures ----

struct Latencies {
    // Guards ms, which several threads append to.
    std::mutex mutex;
    std::vector<double> ms;
    void Add(double v) {
        std::lock_guard lock(mutex);
        ms.push_back(v);
    }
    // Sorts the samples in place, so their order of arrival is lost; adding more afterwards is
    // fine, as the next call sorts again.
    std::string Summary() {
        std::lock_guard lock(mutex);
        if (ms.empty()) return "none";
        std::sort(ms.begin(), ms.end());
        // Picks the sample at the truncated position, held inside the list: of 150 samples, p50 is
        // ms[75] and p99 is ms[148].
        auto at = [&](double q) {
            return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
        };
        char text[128];
        std::snprintf(text, sizeof text, "p50 %.2f ms, p99 %.2f ms (%zu requests)", at(0.5),
                      at(0.99), ms.size());
        return text;
    }
};

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// What a 201 answer promised: the run's id and its score. The final check holds the server to
// both.
struct Accepted {
    std::string run;
    int score;
};

}  // namespace

// Returns 0 for a pass or for --help, 1 when a stage or the final check fails, and 2 for bad
// arguments.
int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (!Parse(argc, argv, o, error)) {
        std::cerr << "tumblet-load: " << error << "\n" << kUsage;
        return 2;
    }
    // Writing to a connection whose server was just killed raises SIGPIPE, which would end this
    // tool by default. Ignored, the write fails with an error and the client retries.
    signal(SIGPIPE, SIG_IGN);
    const auto began = Clock::now();
    // Counted from here, so recording and filling the database use up part of the limit too. Only
    // the client threads ask; the stages before and after the load are not cut short.
    auto overTime = [&] { return MsSince(began) > o.timeLimit * 1000; };
    const int total = o.players * o.runs;

    // The replays: one for every run, all different.
    std::vector<std::string> replays;
    {
        const auto t = Clock::now();
        // hardware_concurrency may return 0 when the count is unknown, and the max then still
        // gives one process; 8 threads give 4.
        const int processes =
            static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 2));
        std::cout << "recording what " << o.replays << " lacks of " << total << " runs...\n";
        // Gives 0 on failure and otherwise the count asked for, with existing files left alone, so
        // a second start with the same folder is quick. The files are read back in name order,
        // which their seven-digit numbers make the order of recording.
        if (load::RecordReplays(o.replays, total, o.seed, o.recordSeconds, processes, error) > 0) {
            replays = load::ReadReplays(o.replays, total, error);
        }
        std::cout << "  " << replays.size() << " replays ready in " << MsSince(t) / 1000 << " s\n";
    }
    if (replays.size() < static_cast<std::size_t>(total)) {
        std::cerr << "tumblet-load: " << (error.empty() ? "too few replays" : error) << "\n";
        return 1;
    }

    // The stored runs, before the server sees the database.
    if (o.prefill > 0) {
        const auto t = Clock::now();
        try {
            load::Prefill(o.database, o.prefill);
        } catch (const std::exception& e) {
            std::cerr << "tumblet-load: filling the database: " << e.what() << "\n";
            return 1;
        }
        std::cout << "stored " << o.prefill << " runs in " << MsSince(t) / 1000 << " s\n";
    }

    ServerProcess server(o);
    // Held around the killer's restarts and the sampler's readings, which both touch the pid and
    // the CPU figures.
    std::mutex serverMutex;
    if (!server.Start()) {
        std::cerr << "tumblet-load: the server did not start\n";
        return 1;
    }

    // ---- players ----
    std::vector<std::string> ids(o.players), tokens(o.players);
    {
        std::atomic<int> next{0};
        std::atomic<bool> failed{false};
        std::mutex failureMutex;
        std::string failure;
        std::vector<std::thread> threads;
        for (int c = 0; c < std::min(o.clients, 16); ++c) {
            threads.emplace_back([&] {
                httplib::Client client("127.0.0.1", o.port);
                // The atomic counter hands every index to one thread. After a failure the others
                // finish the request in hand and stop.
                for (int p = next++; p < o.players && !failed; p = next++) {
                    const json body{{"name", "load " + std::to_string(p)}};
                    auto r = client.Post("/api/v1/players", body.dump(), "application/json");
                    if (!r || r->status != 201) {
                        std::lock_guard lock(failureMutex);
                        failed = true;
                        failure = r ? std::to_string(r->status) + " " + r->body
                                    : httplib::to_string(r.error());
                        return;
                    }
                    json j = json::parse(r->body);
                    ids[p] = j["id"];
                    tokens[p] = j["token"];
                }
            });
        }
        for (auto& t : threads) t.join();
        // The server is stopped on the way out, not left running.
        if (failed) {
            std::cerr << "tumblet-load: registering a player failed: " << failure << "\n";
            return 1;
        }
    }

    // ---- the load: runs, board reads, kills ----
    Latencies posts, reads, quietReads;
    std::mutex acceptedMutex;
    // The key is player * runs + k, the replay's index. Written under acceptedMutex by the
    // clients, then read without it once they are joined.
    std::map<int, Accepted> accepted;  // by replay
    std::atomic<int> refused{0}, retries{0}, kills{0}, done{0};
    // Stays true until all the clients are joined; readers, killer and sampler run for as long as
    // it does.
    std::atomic<bool> loading{true};
    const auto loadBegan = Clock::now();

    std::vector<std::thread> clients;
    std::atomic<int> nextPlayer{0};
    for (int c = 0; c < o.clients; ++c) {
        // A thread takes a whole player at a time, so one player's runs go out in order, one after
        // another, while different players' runs overlap.
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", o.port);
            // Long, so that a slow answer from a busy server is waited for and not sent again. The
            // connection timeout is short, so that a server that is down is noticed soon.
            client.set_read_timeout(120, 0);
            client.set_connection_timeout(2, 0);
            for (int p = nextPlayer++; p < o.players; p = nextPlayer++) {
                httplib::Headers auth = {{"Authorization", "Bearer " + tokens[p]}};
                // The player's queue: a run leaves it once answered.
                for (int k = 0; k < o.runs && !overTime(); ++k) {
                    // With 10 runs each, run 2 of player 3 is replay 32. The final check finds a
                    // player's runs by the same sum.
                    const int index = p * o.runs + k;
                    // Starts afresh for each run: the pauses are 50, 100, 200, 400, 800 and 1600
                    // ms, then 2000 ms from there on.
                    int backoff = 50;
                    for (;;) {
                        // A run given up here is never entered in accepted, so the count falls
                        // short of the total and the result is FAIL.
                        if (overTime()) break;
                        // Taken anew for each try, so the latency is that of the answered request,
                        // without earlier failures and pauses.
                        const auto t = Clock::now();
                        auto r =
                            client.Post("/api/v1/runs", auth, replays[index], "application/json");
                        if (r && r->status == 201) {
                            posts.Add(MsSince(t));
                            json j = json::parse(r->body);
                            std::lock_guard lock(acceptedMutex);
                            accepted[index] = {j["run"], j["score"]};
                            break;
                        }
                        // Any answer below 500 other than 201 and 429 is final: sending the same
                        // bytes again is not tried, and one such answer fails the whole test. The
                        // lock below also keeps the messages of different threads apart.
                        if (r && r->status != 429 && r->status != 503 && r->status < 500) {
                            ++refused;
                            std::lock_guard lock(acceptedMutex);
                            std::cerr << "run " << index << " refused: " << r->status << " "
                                      << r->body;
                            break;
                        }
                        // Not reached, or busy: the queue sends it again later.
                        ++retries;
                        // A kill can swallow the answer to a run the server had already stored,
                        // and this then sends that run a second time. The count of ranked runs at
                        // the end would show a double.
                        std::this_thread::sleep_for(std::chrono::milliseconds(backoff));
                        backoff = std::min(backoff * 2, 2000);
                    }
                    ++done;
                }
            }
        });
    }
    // Board reads alongside, as players look at them.
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&, r] {
            httplib::Client client("127.0.0.1", o.port);
            client.set_connection_timeout(2, 0);
            // Each reader gets its own seed, so the two don't ask for the same players in step.
            std::mt19937 random(static_cast<unsigned>(o.seed + r));
            while (loading) {
                // The game's four reads: both boards' tops and the player's place on each.
                const int kind = static_cast<int>(random() % 4);
                // Prefill stores one player for every ten runs and at least one, and the same
                // formula here keeps to those ids: a million runs give fe0 to fe99999. The 1 also
                // keeps the remainder from dividing by zero.
                const std::string around = load::PrefillPlayerId(
                    static_cast<long>(random() % std::max(1L, o.prefill / 10)));
                const std::string path = kind == 0   ? "/api/v1/boards/score?limit=10"
                                         : kind == 1 ? "/api/v1/boards/creatures?limit=10"
                                         : kind == 2 ? "/api/v1/boards/score/around/" + around
                                                     : "/api/v1/boards/creatures/around/" + around;
                const auto t = Clock::now();
                auto res = client.Get(path);
                // Requests that fail while the server is down are left out, so the figures
                // describe answered reads only.
                if (res && res->status == 200) reads.Add(MsSince(t));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    std::thread killer;
    if (o.killEvery > 0) {
        killer = std::thread([&] {
            std::mt19937_64 random(o.seed);
            // Spread evenly around the value asked for: 10 gives gaps of 3 to 17 seconds, 10 on
            // average.
            std::uniform_real_distribution<double> gap(0.3 * o.killEvery, 1.7 * o.killEvery);
            while (loading) {
                const auto wakeAt =
                    Clock::now() + std::chrono::milliseconds(static_cast<long>(gap(random) * 1000));
                // Waits in short steps so that the end of the load is noticed within about 20 ms
                // rather than after the whole gap.
                while (loading && Clock::now() < wakeAt) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                // Without this test the server would be killed once more after the load had
                // already ended.
                if (!loading) break;
                // Held from the kill until the new server answers, so the sampler never reads a
                // pid in between. The clients don't take it; they see failed requests and retry.
                std::lock_guard lock(serverMutex);
                server.Stop(SIGKILL);
                ++kills;
                if (!server.Start()) {
                    std::cerr << "tumblet-load: the server did not start again\n";
                    std::exit(1);
                }
            }
        });
    }
    // Samples often because a worker that exits leaves the children list and takes its CPU time
    // with it.
    std::thread sampler([&] {
        while (loading) {
            {
                std::lock_guard lock(serverMutex);
                server.SampleCpu();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    for (auto& t : clients) t.join();
    // Measured as soon as the clients are done, so the joins below, which may wait for a restart,
    // don't lower the runs per second.
    const double loadSeconds = MsSince(loadBegan) / 1000;
    loading = false;
    for (auto& t : readers) t.join();
    // The thread exists only with --kill-every. If it is in the middle of a restart, the join
    // waits until the server answers again.
    if (killer.joinable()) killer.join();
    sampler.join();
    {
        std::lock_guard lock(serverMutex);
        // The last reading before the quiet reads, so their CPU time stays out of the verification
        // figures.
        server.SampleCpu();
    }
    const double serverCpu = server.serverCpu(), workerCpu = server.workerCpu();

    // Board reads on their own, the server otherwise idle.
    {
        httplib::Client client("127.0.0.1", o.port);
        std::mt19937 random(static_cast<unsigned>(o.seed));
        for (int i = 0; i < 3000; ++i) {
            // Every four reads the kind of player changes: reads 0 to 3 ask for a stored player, 4
            // to 7 for one registered by this load.
            const std::string player = (i / 4) % 2 ? ids[random() % ids.size()]
                                                   : load::PrefillPlayerId(static_cast<long>(
                                                         random() % std::max(1L, o.prefill / 10)));
            const std::string path = i % 4 == 0   ? "/api/v1/boards/score?limit=10"
                                     : i % 4 == 1 ? "/api/v1/boards/creatures?limit=10"
                                     : i % 4 == 2 ? "/api/v1/boards/score/around/" + player
                                                  : "/api/v1/boards/creatures/around/" + player;
            const auto t = Clock::now();
            auto res = client.Get(path);
            if (res && res->status == 200) quietReads.Add(MsSince(t));
        }
    }

    // ---- after a clean restart: every 201 is ranked, once ----
    server.Stop(SIGTERM);
    if (!server.Start()) {
        std::cerr << "tumblet-load: the server did not start for the check\n";
        return 1;
    }
    // lost counts runs, wrongBest counts players.
    int lost = 0, wrongBest = 0;
    {
        httplib::Client client("127.0.0.1", o.port);
        for (const auto& [index, a] : accepted) {
            auto r = client.Get("/api/v1/runs/" + a.run + "/replay");
            // The replay must come back byte for byte as it was sent, not merely exist.
            if (!r || r->status != 200 || r->body != replays[index]) ++lost;
        }
        for (int p = 0; p < o.players; ++p) {
            // -1 stands for no accepted run, so such a player is skipped while a best score of 0
            // is still checked.
            int best = -1;
            for (int k = 0; k < o.runs; ++k) {
                auto it = accepted.find(p * o.runs + k);
                if (it != accepted.end()) best = std::max(best, it->second.score);
            }
            if (best < 0) continue;
            auto r = client.Get("/api/v1/boards/score/around/" + ids[p]);
            bool found = false;
            if (r && r->status == 200) {
                const json answer = json::parse(r->body);
                for (const auto& e : answer["entries"]) {
                    // The player must be among the entries and show exactly the best accepted
                    // score; a missing row counts as wrong too.
                    if (e["player"] == ids[p]) found = e["value"] == best;
                }
            }
            if (!found) {
                ++wrongBest;
                std::cerr << "player " << p << " best " << best << ": "
                          << (r ? r->body : "no answer") << "\n";
            }
        }
    }
    // Stopped first, so that nothing changes the tables while they are counted below.
    server.Stop(SIGTERM);
    long rankedRuns = 0, pending = 0, verifiedJobs = 0;
    try {
        server::Store store(server::OpenDb(o.database));
        // Counts every run in the database that Prefill did not mark as its own, so runs left by
        // an earlier load would make the comparison with the accepted ones fail.
        rankedRuns = store.db()
                         .Query("SELECT COUNT(*) FROM runs WHERE verified_by <> 'prefill'")
                         .at(0)
                         .Int(0);
        pending =
            store.db().Query("SELECT COUNT(*) FROM jobs WHERE state = 'pending'").at(0).Int(0);
        // The stored jobs are in state 'verified' as well; their hashes, seed0 onwards, tell them
        // apart.
        verifiedJobs = store.db()
                           .Query(
                               "SELECT COUNT(*) FROM jobs WHERE state = 'verified' AND replay_hash "
                               "NOT LIKE 'seed%'")
                           .at(0)
                           .Int(0);
    } catch (const std::exception& e) {
        std::cerr << "tumblet-load: reading the database: " << e.what() << "\n";
        return 1;
    }

    const std::size_t ok = accepted.size();
    // The verification figure in one-minute runs: the frames the accepted runs played, each
    // minute 3,600 of them, so runs of any length compare.
    double framesPlayed = 0;
    for (const auto& [index, a] : accepted) {
        // With exceptions turned off, text that can't be parsed gives a discarded value, which is
        // not an object and so adds no frames.
        const json r = json::parse(replays[index], nullptr, false);
        if (r.is_object() && r.contains("result") && r["result"].is_object())
            framesPlayed += r["result"].value("frames", 0.0);
    }
    // Comparing the ranked runs with ok for equality catches doubles as well as losses. Comparing
    // ok with total means that running out of time fails even when nothing was lost.
    const bool passed = ok == static_cast<std::size_t>(total) && lost == 0 && wrongBest == 0 &&
                        rankedRuns == static_cast<long>(ok) && verifiedJobs == rankedRuns &&
                        pending == 0 && refused == 0;
    std::printf("database           %s\n",
                o.database.starts_with("sqlite:") ? "SQLite" : "PostgreSQL");
    std::printf("players x runs     %d x %d, %d clients, %ld runs stored before\n", o.players,
                o.runs, o.clients, o.prefill);
    std::printf("accepted           %zu of %d in %.1f s: %.1f runs/s\n", ok, total, loadSeconds,
                ok / loadSeconds);
    // Prints 0 when no worker CPU time was seen, and the tiny lower bound keeps the second figure
    // from dividing by zero.
    std::printf(
        "verification       %.1f runs per CPU-second of the replay workers, %.1f per CPU-second of "
        "server and workers\n",
        workerCpu > 0 ? ok / workerCpu : 0.0, ok / std::max(1e-9, serverCpu + workerCpu));
    // 7,200,000 frames are 2000 one-minute runs; over 1000 CPU-seconds that is 2.0. The play time
    // uses 60 frames a second.
    std::printf(
        "one-minute runs    %.1f per CPU-second of the replay workers (%.0f frames, %.1f s of "
        "play each on average)\n",
        workerCpu > 0 ? framesPlayed / 3600 / workerCpu : 0.0, framesPlayed,
        ok ? framesPlayed / 60 / static_cast<double>(ok) : 0.0);
    std::printf("POST /runs         %s\n", posts.Summary().c_str());
    std::printf("board reads, load  %s\n", reads.Summary().c_str());
    std::printf("board reads, quiet %s\n", quietReads.Summary().c_str());
    std::printf("kills              %d (SIGKILL), %d sends retried\n", kills.load(),
                retries.load());
    std::printf(
        "after restart      %d answered runs missing, %d players' best wrong, %ld ranked (expected "
        "%zu), %ld still pending, %d refused\n",
        lost, wrongBest, rankedRuns, ok, pending, refused.load());
    std::printf("result             %s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}
