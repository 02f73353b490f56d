#include "core/local_leaderboards.hpp"

#include <sqlite3.h>

#include <cstdio>

#include "core/clock.hpp"

namespace core {

struct LocalLeaderboards::Impl {
    sqlite3* db = nullptr;
    bool ownsDb = false;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* top = nullptr;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        sqlite3_finalize(insert);
        sqlite3_finalize(top);
        if (ownsDb) sqlite3_close(db);
    }

    bool Prepare(std::string& error) {
        // The row id breaks ties between reports made within the same tick.
        const char* schema =
            "CREATE TABLE IF NOT EXISTS leaderboard("
            "id INTEGER PRIMARY KEY, board TEXT NOT NULL, score INTEGER NOT NULL, "
            "ticks INTEGER NOT NULL)";
        if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db,
                               "INSERT INTO leaderboard(board, score, ticks) VALUES(?1, ?2, ?3)",
                               -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db,
                               "SELECT score, ticks FROM leaderboard WHERE board = ?1 "
                               "ORDER BY score DESC, ticks DESC, id DESC LIMIT ?2",
                               -1, SQLITE_PREPARE_PERSISTENT, &top, nullptr) != SQLITE_OK) {
            error = std::string("the leaderboard table can't be used: ") + sqlite3_errmsg(db);
            return false;
        }
        return true;
    }
};

LocalLeaderboards::LocalLeaderboards(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LocalLeaderboards::~LocalLeaderboards() = default;

std::unique_ptr<LocalLeaderboards> LocalLeaderboards::Open(SqliteConnection db,
                                                           std::string& error) {
    if (!db) {
        error = "no save file to keep the leaderboards in";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->db = db.get();
    if (!impl->Prepare(error)) return nullptr;
    return std::unique_ptr<LocalLeaderboards>(new LocalLeaderboards(std::move(impl)));
}

std::unique_ptr<LocalLeaderboards> LocalLeaderboards::OpenInMemory(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->ownsDb = true;
    if (sqlite3_open(":memory:", &impl->db) != SQLITE_OK) {
        error = "no memory for the leaderboards";
        return nullptr;
    }
    if (!impl->Prepare(error)) return nullptr;
    return std::unique_ptr<LocalLeaderboards>(new LocalLeaderboards(std::move(impl)));
}

bool LocalLeaderboards::Record(const std::string& board, int64_t score, uint64_t ticks,
                               std::string& error) {
    sqlite3_stmt* s = impl_->insert;
    sqlite3_bind_text64(s, 1, board.data(), board.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_int64(s, 2, score);
    // Ticks stay far below 2^63 until the year 29000.
    sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(ticks));
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE)
        error = std::string("couldn't save the score: ") + sqlite3_errmsg(impl_->db);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

std::vector<LeaderboardEntry> LocalLeaderboards::Top(const std::string& board, int count) const {
    std::vector<LeaderboardEntry> rows;
    sqlite3_stmt* s = impl_->top;
    sqlite3_bind_text64(s, 1, board.data(), board.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_int(s, 2, count);
    while (sqlite3_step(s) == SQLITE_ROW) {
        LeaderboardEntry row;
        row.score = sqlite3_column_int64(s, 0);
        row.ticks = static_cast<uint64_t>(sqlite3_column_int64(s, 1));
        rows.push_back(std::move(row));
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rows;
}

std::string LeaderboardDate(uint64_t ticks) {
    // Days to a proleptic Gregorian date, after H. Hinnant's civil_from_days: counted from
    // 0000-03-01 so leap days fall at the end of each year (0001-01-01 is 306 days later).
    constexpr uint64_t kTicksPerDay = GameClock::kTicksPerSecond * 86400;
    int64_t z = static_cast<int64_t>(ticks / kTicksPerDay) + 306;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(y), static_cast<int>(m),
                  static_cast<int>(d));
    return text;
}

}  // namespace core
