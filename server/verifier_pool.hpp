#pragma once

// Plays replays in worker processes of the server's own. A replay that stops or hangs the game
// costs one worker, never the server; the game's single instances never meet another thread's;
// and the time budget is kept by ending a worker that overruns it.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "server/verifier.hpp"

namespace server {

class VerifierPool final : public Verifier {
  public:
    // `command` starts one worker (RunVerifyWorker behind it); `check` is the cheap first look.
    VerifierPool(std::vector<std::string> command, int workers,
                 std::function<Verification(std::string_view)> check);
    ~VerifierPool() override;
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    Verification Check(std::string_view replay) override { return check_(replay); }
    Verification Verify(std::string_view replay, const VerifyBudget& budget) override;
    // CPU seconds the workers spent playing, and the replays played.
    double cpuSeconds() const;
    long played() const;
    // Seconds a worker may take beyond the budget (starting, reading the game's data).
    void set_margin(double seconds) { margin_ = seconds; }

  private:
    struct Worker {
        int pid = -1, in = -1, out = -1;
        std::string pending;  // what was read past the last answer
    };
    bool Spawn(Worker& worker);
    void End(Worker& worker);

    std::vector<std::string> command_;
    std::vector<std::string> environment_;
    int size_;
    std::function<Verification(std::string_view)> check_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Worker> idle_;
    int busy_ = 0;
    double margin_ = 5;
    double cpuSeconds_ = 0;
    long played_ = 0;
};

// The worker's side: answers the requests on standard input until it closes.
int RunVerifyWorker(Verifier& verifier);

// The environment a worker starts with: the server's own, with glibc told to keep many more
// freed blocks of each small size for reuse. A replay makes and drops thousands of small
// objects, and glibc's default of 7 sent most of them through its slower shared lists. A
// `glibc.malloc.tcache_count` the server was given is kept as it is.
std::vector<std::string> WorkerEnvironment(const char* const* environment);

}  // namespace server
