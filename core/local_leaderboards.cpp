#include "core/local_leaderboards.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "core/clock.hpp"
#include "core/progress_store.hpp"

namespace core {

namespace {

// One row; SQLite's result code, with `error` set when it failed.
int InsertRow(sqlite3* db, const std::string& board, int64_t score, uint64_t ticks,
              std::string& error) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "INSERT INTO leaderboard(board, score, ticks) VALUES(?1, ?2, ?3)", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text64(s, 1, board.data(), board.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_int64(s, 2, score);
        // Ticks stay far below 2^63 until the year 29000.
        sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(ticks));
        rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            error = std::string("couldn't save the score: ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

struct LocalLeaderboards::Impl {
    sqlite3* db = nullptr;
    SqliteStore* store = nullptr;
    bool ownsDb = false;
    // Rows the disk has not taken yet, by a number of their own, shown with the saved ones.
    struct Unsaved {
        std::string board;
        LeaderboardEntry entry;
    };
    std::map<uint64_t, Unsaved> unsaved;
    uint64_t nextUnsaved = 0;
    // Gone before the store lets go of its staged writes, which may still call back.
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);
    sqlite3_stmt* top = nullptr;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        *self = nullptr;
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
    impl->store = db.store();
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
    if (impl_->store) {
        const uint64_t number = impl_->nextUnsaved++;
        LeaderboardEntry entry;
        entry.score = score;
        entry.ticks = ticks;
        impl_->unsaved[number] = {board, entry};
        // The statement is the table's own; the row's number lets its saving clear it.
        std::weak_ptr<Impl*> owner = impl_->self;
        impl_->store->StageWrite(
            "a row of leaderboard " + board,
            // On the connection it is given: the boards may be gone by the store's last try.
            [board, score, ticks](SqliteConnection db) {
                std::string ignored;
                return InsertRow(db.get(), board, score, ticks, ignored);
            },
            [owner, number] {
                if (const auto impl = owner.lock(); impl && *impl) (*impl)->unsaved.erase(number);
            });
        return true;
    }
    return InsertRow(impl_->db, board, score, ticks, error) == SQLITE_OK;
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
    if (impl_->unsaved.empty()) return rows;
    // The unsaved rows are the newest: first among equal scores, as the table orders them.
    std::vector<LeaderboardEntry> merged;
    for (auto it = impl_->unsaved.rbegin(); it != impl_->unsaved.rend(); ++it)
        if (it->second.board == board) merged.push_back(it->second.entry);
    merged.insert(merged.end(), rows.begin(), rows.end());
    std::stable_sort(merged.begin(), merged.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
                         if (a.score != b.score) return a.score > b.score;
                         return a.ticks > b.ticks;
                     });
    if (merged.size() > static_cast<size_t>(std::max(count, 0))) merged.resize(std::max(count, 0));
    return merged;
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
