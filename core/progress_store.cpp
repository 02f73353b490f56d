#include "core/progress_store.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "core/database_header.hpp"
#include "core/utf8.hpp"
#include "core/wal_file.hpp"

namespace core {

// ---- transactions ----

ProgressStore::Transaction::Transaction(ProgressStore& store)
    : store_(&store), exceptions_(std::uncaught_exceptions()) {
    store_->BeginTransaction();
}

ProgressStore::Transaction::~Transaction() {
    if (store_) store_->EndTransaction(std::uncaught_exceptions() <= exceptions_);
}

void ProgressStore::Transaction::Commit() {
    ProgressStore* store = std::exchange(store_, nullptr);
    if (store) store->EndTransaction(true);
}

// ---- MemoryStore ----

void MemoryStore::BeginTransaction() {
    if (journal_.depth++ == 0) journal_.failed = false;
}

void MemoryStore::EndTransaction(bool keep) {
    if (!keep) journal_.failed = true;
    if (--journal_.depth > 0) return;
    if (journal_.failed)
        journal_.Restore(values_);
    else
        journal_.before.clear();
}

bool MemoryStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

int MemoryStore::GetInt(const std::string& key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

void MemoryStore::SetInt(const std::string& key, int value) {
    journal_.Note(values_, key);
    values_[key] = value;
}

std::string MemoryStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
    journal_.Note(values_, key);
    values_[key] = value;
}

void MemoryStore::DeleteKey(const std::string& key) {
    journal_.Note(values_, key);
    values_.erase(key);
}

std::vector<std::pair<std::string, ProgressStore::Value>> MemoryStore::All() const {
    return {values_.begin(), values_.end()};
}

// ---- SqliteStore ----

namespace {

constexpr const char* kFileName = "progress.db";
// Files SQLite may keep beside the database; a stray one next to a fresh save would be replayed
// into it, so they travel with a damaged file.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

std::string OsReason(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// 0 for a missing file.
off_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// mkdir -p with 0700 for every folder we create; existing folders are left as they are.
bool MakeDirs(const std::string& dir, std::string& error) {
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        const std::string prefix = dir.substr(0, pos);
        if (prefix.empty() || prefix.back() == '/') continue;
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            error =
                "can't create the save folder " + dir + ": " + prefix + " is a file, not a folder";
            return false;
        }
        if (errno != ENOENT || (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)) {
            error = "can't create the save folder " + dir + ": " + OsReason(errno);
            return false;
        }
    }
    return true;
}

std::string InUseMessage(const std::string& path) {
    return "the save " + path + " is in use by another running copy of Tumblet";
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames `path` (and its side files) to a free "<path>.damaged-<time>[-N]" name.
bool MoveAside(const std::string& path, std::string& backup, std::string& error) {
    const std::string base = path + ".damaged-" + Timestamp();
    backup = base;
    for (int n = 1; PathExists(backup) || PathExists(backup + "-wal"); ++n) {
        backup = base + "-" + std::to_string(n);
    }
    if (std::rename(path.c_str(), backup.c_str()) != 0) {
        error = OsReason(errno);
        return false;
    }
    for (const char* side : kSideFiles) {
        const std::string from = path + side;
        if (PathExists(from) && std::rename(from.c_str(), (backup + side).c_str()) != 0) {
            error = from + ": " + OsReason(errno);
            return false;
        }
    }
    return true;
}

// Another copy of the game holds this while it runs. The lock lives on a side file so that it
// also covers moving a damaged database aside, which SQLite's own lock can't.
int TakeLock(const std::string& lockPath, std::chrono::milliseconds wait,
             const std::function<bool()>& giveUp, std::string& error, bool& busy) {
    busy = false;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = OsReason(errno);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            error = OsReason(errno);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline || (giveUp && giveUp())) {
            busy = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    return -1;
}

enum class Outcome { Ok, Damaged, Busy, Failed };

// Stamped into the header of every save this build makes ("Tmbl"), so a file of another program
// that happens to sit at the save's place is never taken for ours.
constexpr int kApplicationId = 0x546d626c;

struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string detail;  // the reason for Damaged, the full sentence for Failed
};

// A saved value that is neither a 32-bit int nor a text (edited by hand): reads give the
// default. `what` describes it for the warning.
struct Unreadable {
    std::string what;
};
using Cached = std::variant<Unreadable, int, std::string>;

// What a pending write asks of the disk: a value, or nothing to remove the key.
using Wanted = std::optional<ProgressStore::Value>;

// The table as this build makes it; Connect accepts exactly this layout.
constexpr const char* kTable = "progress(key TEXT NOT NULL PRIMARY KEY, value NOT NULL)";
const std::vector<std::string> kColumns = {"key:TEXT:1:1", "value::1:0"};
// Earlier builds left out NOT NULL on the key; such a save is moved into the current layout.
const std::vector<std::string> kEarlierColumns = {"key:TEXT:0:1", "value::1:0"};

// The statements opening a save runs, named once: the rehearsal (below) runs the same texts.
constexpr const char* kIntegrityCheck = "PRAGMA integrity_check";
constexpr const char* kApplicationIdQuery = "PRAGMA application_id";
constexpr const char* kOtherTablesQuery =
    "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
constexpr const char* kProgressKindQuery =
    "SELECT type FROM sqlite_master WHERE name = 'progress' COLLATE NOCASE";
constexpr const char* kColumnsQuery =
    "SELECT name || ':' || upper(type) || ':' || \"notnull\" || ':' || pk "
    "FROM pragma_table_info('progress') ORDER BY cid";
constexpr const char* kUpsert =
    "INSERT INTO progress(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kRemove = "DELETE FROM progress WHERE key = ?1";
constexpr const char* kLoadAll = "SELECT key, value FROM progress";

// A new save's table, stamped as ours, in one transaction.
std::string CreateStampedTable() {
    return std::string("BEGIN IMMEDIATE; CREATE TABLE ") + kTable +
           "; PRAGMA application_id = " + std::to_string(kApplicationId) + "; COMMIT";
}

// Renames a -wal SQLite can't replay to a free "<wal>.damaged-<time>[-N]" name. A rename needs
// no free space, which a full disk may not have.
bool MoveWalAside(const std::string& wal, std::string& backup, std::string& error) {
    const std::string base = wal + ".damaged-" + Timestamp();
    backup = base;
    for (int n = 1; PathExists(backup); ++n) backup = base + "-" + std::to_string(n);
    if (std::rename(wal.c_str(), backup.c_str()) == 0) return true;
    error = OsReason(errno);
    return false;
}

}  // namespace

struct SqliteStore::Impl {
    std::string dir;
    std::string path;
    // Whether the save had anything in it (or in its -wal) before this connection opened it.
    bool hadContent = false;
    // Whether the -wal was there before, rather than made by SQLite for this connection.
    bool hadLog = false;
    int lockFd = -1;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::map<std::string, Cached> cache;
    std::map<std::string, Wanted> pending;
    // Writes of other tables in the file, in the order made; saved with `pending`.
    struct Staged {
        std::string what;
        std::function<int(SqliteConnection)> write;
        std::function<void()> saved;
    };
    std::vector<Staged> staged;
    std::string pendingReason;
    // The action being gathered: the cache as it was, and what was pending before it.
    Journal<Cached> journal;
    std::map<std::string, Wanted> pendingBefore;
    size_t stagedBefore = 0;
    std::vector<std::string> actionWrites;
    std::function<bool()> commitCheck;
    mutable std::set<std::string> warnedKeys;
    std::function<void(const std::string&)> sink;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        CloseDb();
        if (lockFd >= 0) ::close(lockFd);
    }

    void CloseDb() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        upsert = remove = nullptr;
        sqlite3_close(db);
        db = nullptr;
        cache.clear();
    }

    // A faulty sink must not turn a report into a crash.
    void Report(const std::string& message) const {
        try {
            if (sink) sink(message);
        } catch (...) {
        }
    }

    // SQLite's answer, read as damage of the file, another copy holding it, or a problem of the
    // machine. Damage moves the file aside, so it is claimed only when the file's content
    // explains the answer: never for a file we just created, nor for one whose permissions
    // keep us from writing it.
    Attempt Classify(int rc) const {
        switch (rc & 0xff) {
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
                return {Outcome::Damaged, sqlite3_errmsg(db)};
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return {Outcome::Busy, {}};
            // What SQLite says of a file it can't make sense of, short of calling it corrupt: a
            // schema it can't parse or a newer format (error), a newer write version (read-only;
            // its other read-only answers name a cause outside the file), a size field that
            // asks for more memory than there is.
            case SQLITE_READONLY:
                if (rc != SQLITE_READONLY) break;
                [[fallthrough]];
            case SQLITE_ERROR:
            case SQLITE_NOMEM:
            case SQLITE_TOOBIG:
            case SQLITE_RANGE:
            case SQLITE_MISMATCH:
            case SQLITE_CONSTRAINT:
            case SQLITE_SCHEMA:
            case SQLITE_FORMAT:
            case SQLITE_INTERNAL: {
                if (!hadContent || !MayWrite()) break;
                const std::string header = DatabaseHeaderProblem(path);
                return {Outcome::Damaged, header.empty() ? sqlite3_errmsg(db) : header};
            }
            default:
                break;
        }
        std::string text = "can't use the save " + path + ": " + sqlite3_errmsg(db);
        if (const int err = sqlite3_system_errno(db)) {
            text += " (" + OsReason(err) + ")";
        } else if (::access(dir.c_str(), W_OK | X_OK) != 0) {
            text += " (the folder " + dir + ": " + OsReason(errno) + ")";
        }
        return {Outcome::Failed, text};
    }

    // Whether the file's own permissions let us use it, so that a refusal comes from inside.
    bool MayWrite() const { return ::access(path.c_str(), R_OK | W_OK) == 0; }

    // Runs a statement that returns nothing we need.
    int Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Runs a statement whose rows are text, collecting the first column of each.
    int Rows(const char* sql, std::vector<std::string>& rows) const {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            rows.emplace_back(text ? text : "");
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Empty `problem` when the progress table is missing (we create it) or usable as ours;
    // `earlier` when it has the layout of an earlier build, to be moved into ours.
    int SchemaProblem(std::string& problem, bool& earlier) const {
        earlier = false;
        std::vector<std::string> kind;
        int rc = Rows(kProgressKindQuery, kind);
        if (rc != SQLITE_OK || kind.empty()) return rc;
        if (kind.front() != "table") {
            problem = "'progress' is a " + kind.front() + ", not a table";
            return SQLITE_OK;
        }
        std::vector<std::string> columns;
        rc = Rows(kColumnsQuery, columns);
        if (rc != SQLITE_OK) return rc;
        earlier = columns == kEarlierColumns;
        if (columns != kColumns && !earlier) {
            problem = "the progress table has an unexpected layout";
        }
        return SQLITE_OK;
    }

    // A file another program made: stamped with another application's id, or holding tables
    // but not ours. Nothing of it is changed.
    int ForeignFile(bool& foreign) const {
        foreign = false;
        std::vector<std::string> rows;
        int rc = Rows(kApplicationIdQuery, rows);
        if (rc != SQLITE_OK) return rc;
        // Ours, or unstamped as the saves of earlier builds are.
        if (!rows.empty() && rows.front() != "0") {
            foreign = rows.front() != std::to_string(kApplicationId);
            return SQLITE_OK;
        }
        std::vector<std::string> counts;
        rc = Rows(kOtherTablesQuery, counts);
        if (rc != SQLITE_OK) return rc;
        std::vector<std::string> ours;
        rc =
            Rows("SELECT count(*) FROM sqlite_master WHERE name = 'progress' COLLATE NOCASE", ours);
        if (rc != SQLITE_OK) return rc;
        foreign = ours.front() == "0" && counts.front() != "0";
        return SQLITE_OK;
    }

    // One transaction, so a kill leaves either layout whole.
    int MoveIntoCurrentLayout() const {
        const std::string create = std::string("CREATE TABLE ") + kTable + ";";
        const std::string sql =
            "BEGIN IMMEDIATE;"
            "ALTER TABLE progress RENAME TO progress_earlier;" +
            create +
            "INSERT INTO progress SELECT key, value FROM progress_earlier "
            "WHERE key IS NOT NULL;"
            "DROP TABLE progress_earlier;"
            "COMMIT;";
        const int rc = Exec(sql.c_str());
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        return rc;
    }

    int LoadCache() {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, kLoadAll, -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            std::string key(keyText ? keyText : "", sqlite3_column_bytes(stmt, 0));
            const int type = sqlite3_column_type(stmt, 1);
            Cached value = Unreadable{"binary data"};
            if (type == SQLITE_INTEGER) {
                const sqlite3_int64 number = sqlite3_column_int64(stmt, 1);
                if (number >= std::numeric_limits<int>::min() &&
                    number <= std::numeric_limits<int>::max()) {
                    value = static_cast<int>(number);
                } else {
                    value = Unreadable{std::to_string(number)};
                }
            } else if (type == SQLITE_FLOAT) {
                value = Unreadable{reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))};
            } else if (type == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                value = std::string(text ? text : "", sqlite3_column_bytes(stmt, 1));
            }
            cache[std::move(key)] = std::move(value);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Opens the database, makes sure it is sound and ours, and loads the cache.
    Attempt Connect(std::chrono::milliseconds lockWait) {
        hadLog = PathExists(path + "-wal");
        const bool withLog = FileSize(path + "-wal") > 0;
        hadContent = FileSize(path) > 0 || withLog;
        // Before SQLite touches it, so a damaged file is kept as found. A log beside the file
        // may hold the first page, header and all, and is then what SQLite reads instead.
        if (!withLog) {
            if (std::string header = DatabaseHeaderProblem(path); !header.empty()) {
                return {Outcome::Damaged, header};
            }
        }
        // Made by us rather than by SQLite, so a new save (and the log SQLite keeps beside it,
        // which takes its mode) is the player's alone.
        if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            fd >= 0) {
            ::close(fd);
        }
        int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Classify(rc);
        sqlite3_extended_result_codes(db, 1);
        // Until the file is known to be sound, closing must not fold a -wal into it (or delete
        // that -wal): a damaged save is kept exactly as found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                                     lockWait.count(), 0, std::numeric_limits<int>::max())));
        if (sqlite3_db_readonly(db, "main") == 1) {
            return {Outcome::Failed, "can't write the save " + path + ": the file is read-only"};
        }
        // Exclusive before the first access: the lock is then held for the connection's life and
        // WAL keeps its index in our memory instead of a -shm file.
        if ((rc = Exec("PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return Classify(rc);
        if ((rc = Exec("BEGIN EXCLUSIVE")) != SQLITE_OK) return Classify(rc);
        if ((rc = Exec("COMMIT")) != SQLITE_OK) {
            Exec("ROLLBACK");
            return Classify(rc);
        }
        // Checked before anything writes, for the same reason. The full check, not the quick
        // one: only it finds an index that disagrees with its rows, through which a write would
        // land beside the value it should replace. The file is small.
        std::vector<std::string> check;
        if ((rc = Rows(kIntegrityCheck, check)) != SQLITE_OK) return Classify(rc);
        if (check != std::vector<std::string>{"ok"}) {
            return {Outcome::Damaged, check.empty() ? "integrity check failed" : check.front()};
        }
        bool foreign = false;
        if ((rc = ForeignFile(foreign)) != SQLITE_OK) return Classify(rc);
        if (foreign) {
            return {Outcome::Failed, "can't use the save " + path +
                                         ": the file belongs to another program (it holds none "
                                         "of Tumblet's progress); it is left as it is"};
        }
        std::string problem;
        bool earlier = false;
        if ((rc = SchemaProblem(problem, earlier)) != SQLITE_OK) return Classify(rc);
        if (!problem.empty()) return {Outcome::Damaged, problem};

        if ((rc = Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return Classify(rc);
        if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return Classify(rc);
        if (earlier && (rc = MoveIntoCurrentLayout()) != SQLITE_OK) return Classify(rc);
        std::vector<std::string> tables;
        rc = Rows("SELECT name FROM sqlite_master WHERE name = 'progress' COLLATE NOCASE", tables);
        if (rc != SQLITE_OK) return Classify(rc);
        if (tables.empty()) {
            rc = Exec(CreateStampedTable().c_str());
            if (rc != SQLITE_OK) {
                if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
                return Classify(rc);
            }
        }
        const auto prepare = [this](const char* sql, sqlite3_stmt** stmt) {
            return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        };
        rc = prepare(kUpsert, &upsert);
        if (rc != SQLITE_OK) return Classify(rc);
        if ((rc = prepare(kRemove, &remove)) != SQLITE_OK) {
            return Classify(rc);
        }
        if ((rc = LoadCache()) != SQLITE_OK) return Classify(rc);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

    // ---- writing ----

    // Asks for `key` to hold `wanted` on disk, with every write still pending before it; inside
    // an action, once the action ends.
    void Write(const std::string& key, Wanted wanted) {
        pending[key] = std::move(wanted);
        const std::string what = "\"" + ValidUtf8(key) + "\"";
        if (journal.depth > 0) {
            actionWrites.push_back(what);
            return;
        }
        Save(what);
    }

    void Save(const std::string& what) {
        std::string failure;
        if (Flush(failure)) return;
        const size_t count = pending.size() + staged.size();
        Report("couldn't save progress " + what + " to " + path + ": " + failure + "; keeping " +
               std::to_string(count) + (count == 1 ? " value" : " values") +
               " to save on the next try");
    }

    void Begin() {
        if (journal.depth++ > 0) return;
        journal.failed = false;
        pendingBefore = pending;
        stagedBefore = staged.size();
        actionWrites.clear();
    }

    void End(bool keep) {
        if (!keep) journal.failed = true;
        if (--journal.depth > 0) return;
        if (journal.failed) {
            journal.Restore(cache);
            pending = std::move(pendingBefore);
            staged.resize(stagedBefore);
            actionWrites.clear();
            return;
        }
        journal.before.clear();
        pendingBefore.clear();
        if (actionWrites.empty()) return;
        std::string what;
        std::set<std::string> named;
        for (const std::string& write : actionWrites)
            if (named.insert(write).second) what += (what.empty() ? "" : ", ") + write;
        actionWrites.clear();
        Save(what);
    }

    // Commits every pending value and staged write, all in one transaction; on failure all stay
    // pending.
    bool Flush(std::string& failure) {
        if (pending.empty() && staged.empty()) return true;
        const bool batch = pending.size() + staged.size() > 1;
        int rc = batch ? Exec("BEGIN IMMEDIATE") : SQLITE_OK;
        for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it) {
            rc = Stage(it->first, it->second);
        }
        for (auto it = staged.begin(); rc == SQLITE_OK && it != staged.end(); ++it) {
            rc = it->write(SqliteConnection(db));
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK && batch) rc = Exec("COMMIT");
        if (rc == SQLITE_OK) {
            pending.clear();
            pendingReason.clear();
            std::vector<Staged> done = std::move(staged);
            staged.clear();
            for (Staged& write : done)
                if (write.saved) write.saved();
            return true;
        }
        failure = sqlite3_errmsg(db);
        const int err = sqlite3_system_errno(db);
        if (err) failure += " (" + OsReason(err) + ")";
        pendingReason = PlayerReason(rc, err);
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        return false;
    }

    // One statement; in autocommit mode a committed transaction of its own.
    int Stage(const std::string& key, const Wanted& wanted) {
        sqlite3_stmt* stmt = wanted ? upsert : remove;
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (wanted) {
            if (const int* number = std::get_if<int>(&*wanted)) {
                sqlite3_bind_int(stmt, 2, *number);
            } else {
                const std::string& text = std::get<std::string>(*wanted);
                sqlite3_bind_text64(stmt, 2, text.data(), text.size(), SQLITE_TRANSIENT,
                                    SQLITE_UTF8);
            }
        }
        const int rc = sqlite3_step(stmt);
        // Reset keeps the error message; it is read by the caller.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    static std::string PlayerReason(int rc, int err) {
        if ((rc & 0xff) == SQLITE_FULL || err == ENOSPC || err == EDQUOT) {
            return "the disk is full";
        }
        if (err == EFBIG) return "the save file can't grow any larger";
        if (err == EROFS) return "the disk is read-only";
        if (err == EACCES || err == EPERM) return "the save file may not be written";
        if (err == EIO) return "the disk reports an error";
        return sqlite3_errstr(rc);
    }

    void WarnOnce(const std::string& key, const std::string& what, int reading) const {
        if (!warnedKeys.insert(key).second) return;
        Report("warning: the saved value of \"" + ValidUtf8(key) + "\" in " + path + " (" +
               ValidUtf8(what) + ") is not a whole number from -2147483648 to 2147483647; " +
               "reading it as " + std::to_string(reading));
    }
};

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqliteStore::~SqliteStore() {
    // The last chance for values the disk refused so far.
    std::string failure;
    if (impl_->Flush(failure)) return;
    std::string keys;
    for (const auto& [key, wanted] : impl_->pending) keys += (keys.empty() ? "" : ", ") + key;
    for (const auto& write : impl_->staged) keys += (keys.empty() ? "" : ", ") + write.what;
    impl_->Report("couldn't save progress to " + impl_->path + " before closing: " + failure +
                  "; lost " + ValidUtf8(keys));
}

SqliteStore::OpenResult SqliteStore::Open(const std::string& dir,
                                          std::chrono::milliseconds lockWait,
                                          const std::function<bool()>& giveUp) {
    OpenResult result;
    if (dir.empty()) {
        result.error = "no folder was given for the save";
        return result;
    }
    if (!MakeDirs(dir, result.error)) return result;

    auto impl = std::make_unique<Impl>();
    impl->dir = dir;
    impl->path = JoinPath(dir, kFileName);
    impl->sink = [](const std::string& message) {
        std::fprintf(stderr, "tumblet: %s\n", message.c_str());
    };

    const std::string lockPath = impl->path + ".lock";
    bool busy = false;
    std::string reason;
    impl->lockFd = TakeLock(lockPath, lockWait, giveUp, reason, busy);
    if (impl->lockFd < 0) {
        result.error = busy ? InUseMessage(impl->path)
                            : "can't create the save in " + dir + " (" + lockPath + "): " + reason;
        return result;
    }

    // SQLite names the save when a file beside it is not a file at all; name the one at fault.
    for (const char* side : kSideFiles) {
        struct stat st {};
        const std::string beside = impl->path + side;
        if (::lstat(beside.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            result.error = "can't use the save " + impl->path + ": " + beside + " is " +
                           (S_ISDIR(st.st_mode) ? "a folder" : "not a plain file") +
                           ", where SQLite keeps a file of the save";
            return result;
        }
    }

    // SQLite would drop a log it can't replay without a word; keep it for whoever can mend it.
    const std::string wal = impl->path + "-wal";
    if (const std::string problem = WalProblem(wal); !problem.empty()) {
        std::string backup;
        if (!MoveWalAside(wal, backup, reason)) {
            result.error = "the log " + wal + " beside the save can't be replayed (" + problem +
                           ") and couldn't be moved aside: " + reason;
            return result;
        }
        result.warnings.push_back("the log " + wal + " beside the save can't be replayed (" +
                                  problem + "); kept it as " + backup +
                                  " and opened the save without it");
    }

    Attempt attempt = impl->Connect(lockWait);
    if (attempt.outcome == Outcome::Damaged) {
        impl->CloseDb();
        // A log SQLite made and left empty is no part of what was found.
        if (!impl->hadLog && PathExists(wal) && FileSize(wal) == 0) ::unlink(wal.c_str());
        std::string backup;
        if (!MoveAside(impl->path, backup, reason)) {
            result.error = std::string(kFileName) + " at " + impl->path + " is damaged (" +
                           attempt.detail + ") and couldn't be moved aside: " + reason;
            return result;
        }
        result.errors.push_back(std::string(kFileName) + " at " + impl->path + " is damaged (" +
                                ValidUtf8(attempt.detail) + "); kept it as " + backup +
                                " and started a fresh save");
        attempt = impl->Connect(lockWait);
        if (attempt.outcome == Outcome::Damaged) {
            attempt = {Outcome::Failed, "a fresh save at " + impl->path +
                                            " can't be made either (" + attempt.detail + ")"};
        }
    }
    switch (attempt.outcome) {
        case Outcome::Ok:
            result.store.reset(new SqliteStore(std::move(impl)));
            break;
        case Outcome::Busy:
            result.error = InUseMessage(impl->path);
            break;
        case Outcome::Damaged:
        case Outcome::Failed:
            result.error = attempt.detail;
            break;
    }
    return result;
}

std::string SqliteStore::DefaultDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return JoinPath(data, "tumblet");
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] != '\0') {
        home = env;
    } else {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir) {
            home = found->pw_dir;
        }
    }
    // No home at all: an empty folder, which Open refuses with a clear message.
    if (home.empty()) return {};
    return JoinPath(home, ".local/share/tumblet");
}

void SqliteStore::SetErrorSink(std::function<void(const std::string&)> sink) {
    impl_->sink = std::move(sink);
}

std::string SqliteStore::Path() const {
    return impl_->path;
}

SqliteConnection SqliteStore::Connection() const {
    return SqliteConnection(impl_->db, const_cast<SqliteStore*>(this));
}

void SqliteStore::StageWrite(std::string what, std::function<int(SqliteConnection)> write,
                             std::function<void()> saved) {
    impl_->staged.push_back({what, std::move(write), std::move(saved)});
    if (impl_->journal.depth > 0) {
        impl_->actionWrites.push_back(std::move(what));
        return;
    }
    impl_->Save(what);
}

void SqliteStore::SetCommitCheck(std::function<bool()> check) {
    impl_->commitCheck = std::move(check);
    // A non-zero answer turns the commit into a rollback.
    sqlite3_commit_hook(
        impl_->db,
        impl_->commitCheck ? +[](void* impl) -> int {
            const auto& check = static_cast<Impl*>(impl)->commitCheck;
            return check && !check() ? 1 : 0;
        }
                           : nullptr,
        impl_.get());
}

void SqliteStore::BeginTransaction() {
    impl_->Begin();
}

void SqliteStore::EndTransaction(bool keep) {
    impl_->End(keep);
}

bool SqliteStore::HasPending() const {
    return !impl_->pending.empty() || !impl_->staged.empty();
}

bool SqliteStore::HasKey(const std::string& key) const {
    return impl_->cache.count(key) != 0;
}

int SqliteStore::GetInt(const std::string& key, int defaultValue) const {
    const auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return defaultValue;
    if (const int* value = std::get_if<int>(&it->second)) return *value;
    if (const auto* unreadable = std::get_if<Unreadable>(&it->second)) {
        impl_->WarnOnce(key, unreadable->what, defaultValue);
    } else {
        impl_->WarnOnce(key, "a text", defaultValue);
    }
    return defaultValue;
}

void SqliteStore::SetInt(const std::string& key, int value) {
    impl_->journal.Note(impl_->cache, key);
    impl_->cache[key] = value;
    impl_->Write(key, value);
}

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? ValidUtf8(*value) : defaultValue;
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
    impl_->journal.Note(impl_->cache, key);
    impl_->cache[key] = value;
    impl_->Write(key, value);
}

void SqliteStore::DeleteKey(const std::string& key) {
    impl_->journal.Note(impl_->cache, key);
    impl_->cache.erase(key);
    impl_->warnedKeys.erase(key);
    impl_->Write(key, std::nullopt);
}

std::vector<std::pair<std::string, ProgressStore::Value>> SqliteStore::All() const {
    std::vector<std::pair<std::string, Value>> all;
    for (const auto& [key, value] : impl_->cache) {
        if (const int* number = std::get_if<int>(&value)) {
            all.emplace_back(ValidUtf8(key), *number);
        } else if (const std::string* text = std::get_if<std::string>(&value)) {
            all.emplace_back(ValidUtf8(key), ValidUtf8(*text));
        }
    }
    // Mended keys may sort differently from the bytes they replace.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return all;
}

std::vector<std::string> SqliteStore::PendingKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, wanted] : impl_->pending) keys.push_back(ValidUtf8(key));
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string SqliteStore::PendingReason() const {
    return impl_->pendingReason;
}

void SqliteStore::RetryPending() {
    std::string failure;
    impl_->Flush(failure);
}

// ---- rehearsal ----

SqliteRehearsal::~SqliteRehearsal() {
    sqlite3_close(db_);
    for (const char* suffix : {"", "-wal", "-journal", "-shm"})
        std::remove((path_ + suffix).c_str());
}

bool SqliteRehearsal::Step() {
    // As Connect and a first write run them: the checks, the table made, the writes, the read.
    static const std::string kCreate = CreateStampedTable();
    static const std::vector<std::vector<const char*>> kSteps = {
        {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"},
        {kIntegrityCheck},
        {kApplicationIdQuery, kOtherTablesQuery, kProgressKindQuery},
        {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"},
        {kCreate.c_str()},
        {kColumnsQuery},
        {kUpsert, kRemove},
        {kLoadAll},
    };
    if (next_ >= kSteps.size()) return false;
    if (db_ == nullptr &&
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
        ++refused_;
        next_ = kSteps.size();
        return false;
    }
    for (const char* sql : kSteps[next_]) {
        // Every statement of the text, its parameters given a key and a value.
        for (const char* rest = sql; rest != nullptr && *rest != '\0';) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(db_, rest, -1, &stmt, &rest);
            if (rc == SQLITE_OK && stmt == nullptr) break;  // only a trailing space was left
            if (rc == SQLITE_OK) {
                const int parameters = sqlite3_bind_parameter_count(stmt);
                if (parameters >= 1) sqlite3_bind_text(stmt, 1, "a", -1, SQLITE_STATIC);
                if (parameters >= 2) sqlite3_bind_int(stmt, 2, 1);
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                }
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE) {
                ++refused_;
                break;
            }
        }
    }
    return ++next_ < kSteps.size();
}

}  // namespace core
