#pragma once

// The leaderboards that ship with the game: both boards are kept on this machine, in the save
// file, and shown on a screen of the game's own. Signing in opens (and on first use creates)
// their table; a report that the file refuses comes back as a failed completion.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/leaderboard.hpp"
#include "core/local_leaderboards.hpp"

namespace platform {

class LocalLeaderboardProvider final : public core::LeaderboardProvider {
  public:
    // Fills a fresh UI root with the screen; `close` takes it away.
    using ScreenBuilder =
        std::function<void(core::GameObject& root, const std::vector<core::LeaderboardTable>&,
                           std::function<void()> close)>;
    struct Board {
        std::string id;
        std::string title;
    };
    static constexpr int kShown = 10;

    // An empty connection keeps the boards in memory (tests, a game without a save file).
    LocalLeaderboardProvider(core::Engine& engine, core::SqliteConnection db,
                             std::vector<Board> boards, ScreenBuilder screen);

    bool SignIn() override;
    bool IsSignedIn() const override { return boards_ != nullptr; }
    void ReportScore(int64_t score, const std::string& leaderboardId,
                     std::function<void(bool ok, const std::string& error)> done) override;
    void ShowLeaderboardUI() override;

    bool showing() const { return static_cast<bool>(screen_); }
    void CloseLeaderboard();
    // Every board with its best rows, in the order given.
    std::vector<core::LeaderboardTable> Tables() const;

  private:
    core::Engine& engine_;
    core::SqliteConnection db_;
    std::vector<Board> known_;
    ScreenBuilder build_;
    std::unique_ptr<core::LocalLeaderboards> boards_;
    core::Ref<core::GameObject> screen_;
};

}  // namespace platform
