#pragma once

// The leaderboards kept on this machine: one table, `leaderboard`, in the save file beside (and
// never touching) `progress`. Every report is a row; a board lists its best rows, the newest
// first among equal scores.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/sqlite_connection.hpp"

namespace core {

struct LeaderboardEntry {
    int64_t score = 0;
    uint64_t ticks = 0;  // local date and time of the report (GameClock ticks)
    // From the score server only: its rank, the player's name, the date it gives
    // ("YYYY-MM-DD", shown instead of `ticks`), the run to watch and whether it is this player's.
    int64_t rank = 0;
    std::string name;
    std::string date;
    std::string run;
    bool own = false;
};

// One board as its screen shows it.
struct LeaderboardTable {
    std::string id;
    std::string title;
    std::vector<LeaderboardEntry> entries;
    // The player's own entry on the server's board (rank set), when the server knows one.
    std::vector<LeaderboardEntry> own;
};

class LocalLeaderboards {
  public:
    // Creates the table on first use. Null with `error` set when it can't.
    static std::unique_ptr<LocalLeaderboards> Open(SqliteConnection db, std::string& error);
    // A private database in memory, for runs with no save file.
    static std::unique_ptr<LocalLeaderboards> OpenInMemory(std::string& error);

    ~LocalLeaderboards();
    LocalLeaderboards(const LocalLeaderboards&) = delete;
    LocalLeaderboards& operator=(const LocalLeaderboards&) = delete;

    // One row. In the save file it is saved as the progress is: with the action around it,
    // and, while the disk refuses it, kept and tried again with the pending progress (it counts
    // on the board meanwhile). False with `error` set when it could not be kept at all.
    bool Record(const std::string& board, int64_t score, uint64_t ticks, std::string& error);
    // The best `count` rows of `board`, highest first, the newest first among equals.
    std::vector<LeaderboardEntry> Top(const std::string& board, int count) const;

  private:
    struct Impl;
    explicit LocalLeaderboards(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// "2026-12-23" for a local date and time in ticks.
std::string LeaderboardDate(uint64_t ticks);

}  // namespace core
