#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/db.hpp"

namespace server {
namespace {

// One writer at a time per file within the process, queued here: SQLite's own busy handler
// would have the others sleep in steps of up to 100 ms.
std::shared_ptr<std::mutex> WriterLock(const std::string& path) {
    static std::mutex registry;
    static std::map<std::string, std::weak_ptr<std::mutex>> locks;
    std::lock_guard lock(registry);
    // The map holds weak pointers, so a mutex lives as long as some connection to its path; once
    // the last is gone, lock() gives null and the next opener makes a new one.
    std::shared_ptr<std::mutex> found = locks[path].lock();
    if (!found) {
        found = std::make_shared<std::mutex>();
        locks[path] = found;
    }
    return found;
}

class SqliteDb final : public Db {
  public:
    SqliteDb(const std::string& path, DbOptions options)
        : writer_(options.readOnly ? nullptr : WriterLock(path)) {
        // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use
        // one SqliteDb at the same time.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // A failed open can still leave a handle, and the message belongs to it, so it is
            // copied before the close.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError("cannot open the database " + path + ": " + why);
        }
        // Another connection's write waits this long before it is an error.
        sqlite3_busy_timeout(db_, 10000);
        // SQLite keeps foreign keys per connection, not in the file, so each one opened here has
        // to turn them on.
        Query("PRAGMA foreign_keys = ON");
        if (options.readOnly) {
            // The writers set the file's journal mode; a reader only refuses to change anything.
            Query("PRAGMA query_only = ON");
            return;
        }
        if (path != ":memory:") {
            Rows mode = Query("PRAGMA journal_mode = WAL");
            if (mode.empty() || mode[0].Text(0) != "wal") {
                throw DbError("the database " + path + " cannot use a write-ahead log");
            }
        }
        // A run answered as ranked is on the disk before the answer leaves.
        Query("PRAGMA synchronous = FULL");
    }
    ~SqliteDb() override { sqlite3_close(db_); }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    Dialect dialect() const override { return Dialect::kSqlite; }

    // Runs one statement: SQLite compiles up to the first semicolon and the rest of the text is
    // ignored here.
    Rows Query(std::string_view sql, const std::vector<Value>& params = {}) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK) {
            throw DbError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
        std::unique_lock<std::mutex> writing;
        // Inside a transaction this connection already holds the mutex, and locking it again would
        // deadlock. Reads skip it.
        if (writer_ && !transaction_.owns_lock() && stmt && !sqlite3_stmt_readonly(stmt)) {
            writing = std::unique_lock(*writer_);
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            std::string name = "$";
            name += std::to_string(i + 1);
            // SQLite numbers named parameters by first appearance, so the index is looked up. In
            // "SET a = $2 WHERE id = $1", $2 has index 1 and $1 has index 2. A value the text does
            // not name is skipped.
            const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (index == 0) continue;
            const Value& v = params[i];
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::nullptr_t>(v)) {
                rc = sqlite3_bind_null(stmt, index);
            } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
                rc = sqlite3_bind_int64(stmt, index, *n);
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                // TRANSIENT has SQLite copy the bytes, and the explicit size keeps zero bytes
                // inside the text.
                rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            } else {
                const std::string& b = std::get<Blob>(v).bytes;
                rc = sqlite3_bind_blob64(stmt, index, b.data(), b.size(), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) throw DbError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        Rows rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw DbError(std::string("SQLite: ") + sqlite3_errmsg(db_));
            Row row;
            const int n = sqlite3_column_count(stmt);
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_NULL:
                        row.values.emplace_back(nullptr);
                        break;
                    case SQLITE_INTEGER:
                        row.values.emplace_back(
                            static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
                        break;
                    case SQLITE_BLOB: {
                        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                        const int size = sqlite3_column_bytes(stmt, c);
                        // SQLite gives a null pointer for an empty blob, which becomes an empty
                        // string here and not a NULL.
                        row.values.emplace_back(Blob{p ? std::string(p, size) : std::string()});
                        break;
                    }
                    // Text lands here, and so does a floating-point value, which SQLite turns into
                    // text. The size is asked for after that conversion.
                    default: {
                        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                        const int size = sqlite3_column_bytes(stmt, c);
                        row.values.emplace_back(p ? std::string(p, size) : std::string());
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Takes the process's mutex first, then SQLite's write lock. IMMEDIATE takes that lock at
    // once, so a transaction that reads before it writes cannot lose its turn in between. Begin
    // does not nest: a second one would wait on its own mutex.
    void Begin() override {
        if (!writer_) throw DbError("SQLite: a reading connection opens no write transaction");
        transaction_ = std::unique_lock(*writer_);
        try {
            Query("BEGIN IMMEDIATE");
        } catch (...) {
            transaction_.unlock();
            throw;
        }
    }
    void Commit() override {
        // If COMMIT throws, the mutex stays held, since the transaction may still be open;
        // Rollback lets it go.
        Query("COMMIT");
        if (transaction_.owns_lock()) transaction_.unlock();
    }
    void Rollback() override {
        // Some errors make SQLite roll back by itself, and a ROLLBACK with no transaction open
        // would be an error.
        if (!sqlite3_get_autocommit(db_)) Query("ROLLBACK");
        if (transaction_.owns_lock()) transaction_.unlock();
    }

  private:
    sqlite3* db_ = nullptr;
    // Null marks a reading connection.
    std::shared_ptr<std::mutex> writer_;
    // Declared after writer_ so that it is destroyed first and unlocks while the mutex still
    // exists.
    std::unique_lock<std::mutex> transaction_;
};

}  // namespace

std::unique_ptr<Db> OpenSqliteDb(const std::string& path, DbOptions options) {
    if (path.empty()) throw DbError("sqlite: needs a path (sqlite:PATH)");
    return std::make_unique<SqliteDb>(path, options);
}

}  // namespace server
