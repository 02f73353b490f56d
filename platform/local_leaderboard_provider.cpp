/*
 * Keeps scores in a local table and shows them on a screen built by a supplied function. `SignIn`
 * must succeed first: until then reports fail and the screen doesn't open.
 */
#include "platform/local_leaderboard_provider.hpp"

namespace platform {

LocalLeaderboardProvider::LocalLeaderboardProvider(core::Engine& engine, core::SqliteConnection db,
                                                   std::vector<Board> boards, ScreenBuilder screen)
    : engine_(engine), db_(db), known_(std::move(boards)), build_(std::move(screen)) {}

bool LocalLeaderboardProvider::SignIn() {
    // Signing in again is harmless, and after a failure `boards_` is still null, so the next call
    // tries again.
    if (boards_) return true;
    std::string error;
    boards_ = db_ ? core::LocalLeaderboards::Open(db_, error)
                  : core::LocalLeaderboards::OpenInMemory(error);
    if (!boards_) engine_.log().Warning("Leaderboards are off: " + error);
    return boards_ != nullptr;
}

// Calls `done` before returning, with the error text if the score was not recorded.
void LocalLeaderboardProvider::ReportScore(
    int64_t score, const std::string& leaderboardId,
    std::function<void(bool ok, const std::string& error)> done) {
    bool ok = false;
    std::string error;
    bool known = false;
    for (const Board& b : known_) known = known || b.id == leaderboardId;
    if (!boards_)
        error = "not signed in";
    else if (!known)
        error = "no leaderboard " + leaderboardId;
    else
        ok = boards_->Record(leaderboardId, score, engine_.clock().LocalTicks(), error);
    if (done) done(ok, error);
}

// Before sign-in the boards are still listed, with no rows.
std::vector<core::LeaderboardTable> LocalLeaderboardProvider::Tables() const {
    std::vector<core::LeaderboardTable> tables;
    for (const Board& b : known_)
        tables.push_back(
            {b.id,
             b.title,
             boards_ ? boards_->Top(b.id, kShown) : std::vector<core::LeaderboardEntry>{},
             {}});
    return tables;
}

void LocalLeaderboardProvider::ShowLeaderboardUI() {
    // Needs an open table and a builder, and opens one screen at a time.
    if (!boards_ || screen_ || !build_) return;
    // Made now so it draws over the controls on screen; kept so a scene load can't strand it.
    core::GameObject& root = engine_.CreateUiRoot("leaderboardScreen");
    engine_.KeepAcrossScenes(root);
    // Set before building, so `close` already works if the builder calls it.
    screen_ = &root;
    build_(root, Tables(), [this] { CloseLeaderboard(); });
}

void LocalLeaderboardProvider::CloseLeaderboard() {
    if (screen_) engine_.Destroy(*screen_);
    screen_ = nullptr;
}

}  // namespace platform
