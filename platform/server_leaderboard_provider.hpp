#pragma once

// The leaderboards of the score server (the `leaderboardServer` setting). A run counts there
// only as its replay, which the server plays again before it ranks it; so a new best and a run
// that caught a creature are queued as their replays in the save (`core::SubmissionQueue`) and
// sent from there, retried with a growing pause while the server can't be reached. Every score
// is kept on the device's boards as well, and those are what the screen shows offline.
//
// The player is registered on first use; the account (id, token) goes to `keepAccount`, which
// stores it in the settings file. The token is sent only in the Authorization header: it is
// never logged, dumped or shown.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/http.hpp"
#include "core/leaderboard.hpp"
#include "core/local_leaderboards.hpp"
#include "core/submission_queue.hpp"
#include "platform/local_leaderboard_provider.hpp"

namespace platform {

class ServerLeaderboardProvider final : public core::LeaderboardProvider {
  public:
    struct Account {
        std::string player;
        std::string token;
        std::string name;
    };
    struct Config {
        std::string server;  // "http://host:port", no trailing slash needed
        Account account;
        std::function<void(const Account&)> keepAccount;
    };
    struct Screen {
        std::string note;
        std::function<void(const std::string& run)> watch;
    };
    using ScreenBuilder =
        std::function<void(core::GameObject& root, const std::vector<core::LeaderboardTable>&,
                           std::function<void()> close, const Screen& extras)>;
    // Ids of the two boards in the order the screen shows them: the device's and the server's.
    static constexpr const char* kServerBoards[2] = {"score", "creatures"};
    // The longest pause between two tries, in seconds of real time.
    static constexpr float kMaxBackoff = 60;

    // `local` keeps the device's boards; it and `http` must outlive the provider. `db` is the
    // save file's connection (empty: the queue is kept in memory).
    ServerLeaderboardProvider(core::Engine& engine, core::HttpClient& http,
                              LocalLeaderboardProvider& local, core::SqliteConnection db,
                              Config config, ScreenBuilder screen);
    ~ServerLeaderboardProvider() override;

    // Signs in to the device's boards (so scores are kept whatever the server does) and starts
    // talking to the server: registering on first use, then sending what is queued.
    bool SignIn() override;
    bool IsSignedIn() const override { return local_.IsSignedIn(); }
    // Keeps the score on the device's boards; the server learns of it from the run's replay.
    void ReportScore(int64_t score, const std::string& leaderboardId,
                     std::function<void(bool ok, const std::string& error)> done) override;
    void ShowLeaderboardUI() override;

    // Queues a finished run's replay for the server (committed before it returns).
    bool SubmitRun(const std::string& replay);

    // Once a frame with the frame's real length: answers, then what to send next.
    void Tick(float seconds);

    // Registered, and the server answered the latest request.
    bool online() const { return online_; }
    int pending() const;
    // A request to the server is under way.
    bool exchanging() const { return registering_ || sending_ || fetching_ > 0; }
    const std::string& lastError() const { return lastError_; }
    bool showing() const { return static_cast<bool>(screen_); }
    void CloseLeaderboard();
    // What the screen shows now: the server's boards while online, else the device's.
    std::vector<core::LeaderboardTable> Tables() const;
    // Called with a fetched replay when Watch is pressed; without it Watch only logs.
    std::function<void(const std::string& replay)> onReplay;

  private:
    void Register();
    void SendOldest();
    void FetchBoards();
    void Watch(const std::string& run);
    void Answered();
    void Unreachable(const std::string& why);
    void Fail(const std::string& why);
    void Rebuild();
    core::HttpRequest Request(const std::string& method, const std::string& path) const;

    core::Engine& engine_;
    core::HttpClient& http_;
    LocalLeaderboardProvider& local_;
    core::SqliteConnection db_;
    Config config_;
    ScreenBuilder build_;
    std::unique_ptr<core::SubmissionQueue> queue_;
    core::Ref<core::GameObject> hook_;
    core::Ref<core::GameObject> screen_;

    bool online_ = false;
    std::string lastError_;
    // One exchange of each kind at a time.
    bool registering_ = false;
    bool sending_ = false;
    int fetching_ = 0;
    bool boardsWanted_ = true;
    // Real seconds until the next try, and how many tries in a row failed.
    float wait_ = 0;
    int failures_ = 0;
    // The server's boards as last fetched.
    std::vector<core::LeaderboardTable> serverBoards_;
    bool haveServerBoards_ = false;
};

}  // namespace platform
