/*
 * Stores waiting replays as rows of one SQLite table and hands them back in the order they were
 * added. Open picks the connection and creates the table before a queue object exists, so the
 * other methods can count on both. They each pass a statement to Impl::Run, which prepares, binds,
 * steps and finalizes it. The id in the item from Oldest is what CountAttempt and Remove take.
 */
#include "core/submission_queue.hpp"

#include <sqlite3.h>

namespace core {

struct SubmissionQueue::Impl {
    sqlite3* db = nullptr;
    // Set only for the in-memory database; a borrowed connection stays open for its owner.
    bool ownsDb = false;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        if (ownsDb) sqlite3_close(db);
    }

    std::string Error(const char* what) const {
        return std::string(what) + ": " + sqlite3_errmsg(db);
    }

    // One statement with bound values, run to its end; a row, if any, goes to `row`.
    template <class Bind, class Row>
    bool Run(const char* sql, Bind bind, Row row, std::string& error) const {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            error = Error("the queue of runs can't be read");
            return false;
        }
        bind(s);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
        // Read before the finalize, since sqlite3_errmsg tells of the connection's latest call.
        if (rc != SQLITE_DONE) error = Error("the queue of runs can't be saved");
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    }
};

SubmissionQueue::SubmissionQueue(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SubmissionQueue::~SubmissionQueue() = default;

std::unique_ptr<SubmissionQueue> SubmissionQueue::Open(SqliteConnection db, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (db) {
        impl->db = db.get();
    } else {
        // Set before the open, as sqlite3_open can leave a handle to close even when it fails.
        impl->ownsDb = true;
        if (sqlite3_open(":memory:", &impl->db) != SQLITE_OK) {
            error = "no memory for the queue of runs";
            return nullptr;
        }
    }
    // UNIQUE: the server counts a replay once, so the queue keeps it once too.
    const char* schema =
        "CREATE TABLE IF NOT EXISTS leaderboard_queue("
        "id INTEGER PRIMARY KEY, replay TEXT NOT NULL UNIQUE, "
        "attempts INTEGER NOT NULL DEFAULT 0)";
    if (sqlite3_exec(impl->db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = impl->Error("the queue of runs can't be used");
        return nullptr;
    }
    return std::unique_ptr<SubmissionQueue>(new SubmissionQueue(std::move(impl)));
}

// A replay already queued is skipped and still gives true, as the ignored insert ends in
// SQLITE_DONE.
bool SubmissionQueue::Add(const std::string& replay, std::string& error) {
    return impl_->Run(
        "INSERT OR IGNORE INTO leaderboard_queue(replay) VALUES(?1)",
        [&](sqlite3_stmt* s) {
            // SQLITE_STATIC makes no copy: `replay` outlives the statement, which Run finalizes
            // before it returns.
            sqlite3_bind_text64(s, 1, replay.data(), replay.size(), SQLITE_STATIC, SQLITE_UTF8);
        },
        [](sqlite3_stmt*) {}, error);
}

// Empty for a failed read as well as for an empty queue.
std::optional<SubmissionQueue::Item> SubmissionQueue::Oldest() const {
    std::optional<Item> item;
    std::string ignored;
    impl_->Run(
        "SELECT id, replay, attempts FROM leaderboard_queue ORDER BY id LIMIT 1",
        [](sqlite3_stmt*) {},
        [&](sqlite3_stmt* s) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            item =
                Item{sqlite3_column_int64(s, 0),
                     std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 1))),
                     sqlite3_column_int(s, 2)};
        },
        ignored);
    return item;
}

// True even when no row has this id.
bool SubmissionQueue::Remove(int64_t id, std::string& error) {
    return impl_->Run(
        "DELETE FROM leaderboard_queue WHERE id = ?1",
        [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, id); }, [](sqlite3_stmt*) {}, error);
}

// The cap keeps the count within the int that Oldest reads: 999999 goes to 1000000 and stays
// there.
bool SubmissionQueue::CountAttempt(int64_t id, std::string& error) {
    return impl_->Run(
        "UPDATE leaderboard_queue SET attempts = min(attempts + 1, 1000000) WHERE id = ?1",
        [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, id); }, [](sqlite3_stmt*) {}, error);
}

int SubmissionQueue::Count() const {
    int count = 0;
    std::string ignored;
    impl_->Run(
        "SELECT count(*) FROM leaderboard_queue", [](sqlite3_stmt*) {},
        [&](sqlite3_stmt* s) { count = sqlite3_column_int(s, 0); }, ignored);
    return count;
}

}  // namespace core
