/*
 * Plays replays again in child processes, so a crash or an endless run costs one worker and not
 * the server. Verify takes an idle worker or spawns one, writes a header line and the replay to
 * its standard input, and waits for one line of JSON; RunVerifyWorker is the loop at the other end
 * of those pipes. A worker that answered goes back to the idle list, and one that failed is
 * killed. The mutex guards the idle list, the busy count and the totals, and is not held while a
 * replay plays.
 */
#include "server/verifier_pool.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "server/log.hpp"

extern char** environ;

namespace server {
namespace {

using nlohmann::json;

// A pipe may take only part of the data, so this goes on with the rest until nothing is left.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// End of input before size bytes is a failure, and out is only usable when this returns true.
bool ReadExactly(int fd, std::string& out, std::size_t size) {
    out.resize(size);
    std::size_t have = 0;
    while (have < size) {
        const ssize_t n = read(fd, out.data() + have, size - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        have += static_cast<std::size_t>(n);
    }
    return true;
}

// Processor time of the whole process so far; the worker loop takes the difference of two readings
// as the cost of one replay.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// At least one worker is allowed, since with a size of 0 Verify would wait forever.
VerifierPool::VerifierPool(std::vector<std::string> command, int workers,
                           std::function<Verification(std::string_view)> check)
    : command_(std::move(command)),
      environment_(WorkerEnvironment(environ)),
      size_(workers < 1 ? 1 : workers),
      check_(std::move(check)) {}

// Ends the idle workers only. One in use belongs to its Verify call, which must have returned
// before the pool goes.
VerifierPool::~VerifierPool() {
    std::lock_guard lock(mutex_);
    for (Worker& w : idle_) End(w);
}

// On success the worker owns the server's two pipe ends and the process; on failure the pipes are
// closed again and the worker is left as it was.
bool VerifierPool::Spawn(Worker& worker) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these ends out of workers started by other threads, which would
    // otherwise hold the pipes open and hide that one side is gone. The copies made onto 0 and 1
    // in the child do not carry the flag.
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The server waits for its stop signals on one thread; a worker takes them as they come.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv;
    for (const std::string& a : command_) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment_) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child has its own copies. Were the server to keep fromChild[1] open, reading from a dead
    // worker would never report end of file.
    close(toChild[0]);
    close(fromChild[1]);
    if (rc != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return false;
    }
    worker = Worker{pid, toChild[1], fromChild[0], ""};
    return true;
}

// Also called for a worker that never started, so each part is checked first. Waiting after the
// kill reaps the process, which would otherwise stay as a zombie.
void VerifierPool::End(Worker& worker) {
    if (worker.in >= 0) close(worker.in);
    if (worker.out >= 0) close(worker.out);
    if (worker.pid > 0) {
        kill(worker.pid, SIGKILL);
        waitpid(worker.pid, nullptr, 0);
    }
    worker = Worker{};
}

Verification VerifierPool::Verify(std::string_view replay, const VerifyBudget& budget) {
    Worker worker;
    {
        std::unique_lock lock(mutex_);
        // Idle and busy workers together never exceed size_, because a new one is started only
        // when none is idle and busy_ is below it. Raising busy_ under the same lock holds the
        // place while the process is spawned later.
        freed_.wait(lock, [this] { return !idle_.empty() || busy_ < size_; });
        ++busy_;
        if (!idle_.empty()) {
            worker = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // Null gives back just the place, and a later caller that finds nobody idle spawns a worker
    // for it.
    auto giveBack = [this](Worker* w) {
        std::lock_guard lock(mutex_);
        --busy_;
        if (w && w->pid > 0) idle_.push_back(std::move(*w));
        freed_.notify_one();
    };
    // Trouble with a worker comes out as kOverBudget, which does not call the replay itself wrong.
    // The worker is killed and not kept, since its late answer would be read as the answer to the
    // next replay.
    auto failed = [&](const std::string& why) {
        Log("replay worker: " + why);
        End(worker);
        giveBack(nullptr);
        return Verification{VerifyOutcome::kOverBudget, why, {}};
    };
    if (worker.pid <= 0 && !Spawn(worker)) return failed("cannot start a worker");

    // The size goes first so the worker knows where the replay ends, as it may hold any bytes. A
    // replay of 1500 bytes with the default budget gives "1500 216000 20.000000".
    const std::string header = std::to_string(replay.size()) + " " +
                               std::to_string(budget.maxFrames) + " " +
                               std::to_string(budget.maxSeconds) + "\n";
    if (!WriteAll(worker.in, header) || !WriteAll(worker.in, replay)) {
        // A worker that died idle: one fresh try.
        End(worker);
        if (!Spawn(worker) || !WriteAll(worker.in, header) || !WriteAll(worker.in, replay)) {
            return failed("a worker does not take requests");
        }
    }
    // One answer line, within the budget and a margin for starting up.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(static_cast<long>((budget.maxSeconds + margin_) * 1000));
    std::string& buffer = worker.pending;
    std::size_t newline;
    while ((newline = buffer.find('\n')) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return failed("a replay ran past the time budget");
        pollfd p{worker.out, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        // After a timeout the loop goes round again, and the check of the time left ends it.
        if (ready <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(worker.out, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failed("a worker stopped while playing a replay");
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    // With exceptions off, bad text gives a discarded value, which is tested below.
    const json answer = json::parse(buffer.substr(0, newline), nullptr, false);
    buffer.erase(0, newline + 1);
    if (answer.is_discarded() || !answer.is_object()) return failed("a worker answered nonsense");
    Verification v;
    // The outcome travels as its position in the enum, so both ends must agree on the order. An
    // answer without one counts as 2, kMalformed.
    v.outcome = static_cast<VerifyOutcome>(answer.value("outcome", 2));
    v.reason = answer.value("reason", "");
    v.result.score = answer.value("score", 0);
    v.result.caught = answer.value("caught", -1);
    v.result.frames = answer.value("frames", std::int64_t{0});
    {
        std::lock_guard lock(mutex_);
        cpuSeconds_ += answer.value("cpu", 0.0);
        ++played_;
    }
    giveBack(&worker);
    return v;
}

// Copies the environment and sets glibc's tcache_count, which the C library reads as a process
// starts, so it must be there before the spawn. Without GLIBC_TUNABLES the whole entry is added;
// "GLIBC_TUNABLES=a=1" becomes "GLIBC_TUNABLES=a=1:glibc.malloc.tcache_count=4096"; a count
// already set is kept.
std::vector<std::string> WorkerEnvironment(const char* const* environment) {
    constexpr std::string_view kName = "GLIBC_TUNABLES=";
    constexpr std::string_view kCache = "glibc.malloc.tcache_count=4096";
    std::vector<std::string> out;
    bool tuned = false;
    for (const char* const* e = environment; e && *e; ++e) {
        std::string entry(*e);
        if (entry.starts_with(kName)) {
            tuned = true;
            if (entry.find("glibc.malloc.tcache_count=") == std::string::npos) {
                if (entry.size() > kName.size()) entry += ':';
                entry += kCache;
            }
        }
        out.push_back(std::move(entry));
    }
    if (!tuned) out.push_back(std::string(kName) + std::string(kCache));
    return out;
}

double VerifierPool::cpuSeconds() const {
    std::lock_guard lock(mutex_);
    return cpuSeconds_;
}

long VerifierPool::played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

// Serves requests one after another until the server closes the pipe, which returns 0; a header
// that cannot be right returns 1.
int RunVerifyWorker(Verifier& verifier) {
    // Answers go on a descriptor of their own: whatever the game prints goes to standard error.
    const int answers = dup(1);
    dup2(2, 1);
    // What the server sent is read in chunks rather than a byte at a time: a request's header
    // cost a system call for every character.
    std::string pending;
    auto fill = [&pending] {
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(0, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;  // the server is gone
            pending.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
    };
    for (;;) {
        std::size_t newline;
        while ((newline = pending.find('\n')) == std::string::npos) {
            // This many characters without a newline cannot be a header, so the worker stops
            // before pending grows further. The test after the loop covers a long line whose
            // newline came in the same chunk.
            if (pending.size() > 100) return 1;
            if (!fill()) return 0;
        }
        if (newline > 100) return 1;
        const std::string header = pending.substr(0, newline);
        pending.erase(0, newline + 1);
        unsigned long long size = 0;
        long long maxFrames = 0;
        double maxSeconds = 0;
        if (std::sscanf(header.c_str(), "%llu %lld %lf", &size, &maxFrames, &maxSeconds) != 3 ||
            size > (1u << 21)) {
            return 1;
        }
        // The chunk that ended the header may hold the start of the replay. If a 22-byte header
        // for 5000 bytes came in a full chunk of 4096, 4074 bytes are here already and 926 are
        // still to be read.
        std::string replay = pending.substr(0, std::min<std::size_t>(pending.size(), size));
        pending.erase(0, replay.size());
        const std::size_t have = replay.size();
        if (have < size) {
            std::string rest;
            if (!ReadExactly(0, rest, size - have)) return 0;
            replay += rest;
        }
        const double before = ProcessCpuSeconds();
        const Verification v = verifier.Verify(replay, {maxFrames, maxSeconds});
        const json answer{{"outcome", static_cast<int>(v.outcome)},
                          {"reason", v.reason},
                          {"score", v.result.score},
                          {"caught", v.result.caught},
                          {"frames", v.result.frames},
                          {"cpu", ProcessCpuSeconds() - before}};
        // The compact form escapes line breaks inside strings, so the answer stays on one line.
        // Invalid UTF-8 in the reason is replaced, where the default handler would throw.
        const std::string line = answer.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
        if (!WriteAll(answers, line)) return 0;
    }
}

}  // namespace server
