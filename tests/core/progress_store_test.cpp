/*
 * Checks a key-value save store against expected contents, both for an in-memory store and for one
 * kept in a SQLite file. SQLite tests work in a throwaway folder: they prepare or spoil files by
 * raw SQL and byte edits, open the store, then compare its values, error texts and the bytes left
 * on disk. Tests that need a sudden death, a file size limit or another user run the store in a
 * forked child, which answers by exit code or pipe. An open store keeps the database locked, so
 * raw reads of a save come after the block holding the store has ended.
 */
#include "core/progress_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>

namespace core {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, ProgressStore::Value>>;

// Owns one scratch folder. Declare it before a store that lives in it: locals are destroyed in
// reverse order, so the store then closes its files before the folder is removed.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not
        // the literal itself. If it fails, path_ stays empty.
        std::string pattern = (fs::temp_directory_path() / "tumblet-store-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from throwing out of the destructor, which
        // would end the whole test program.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string DbPath() const { return path_ + "/progress.db"; }

  private:
    std::string path_;
};

std::string ReadBytes(const std::string& path) {
    // A file that can't be opened reads as an empty string, so callers may ask for a -wal that
    // isn't there. Where missing and empty must be told apart, they check existence as well.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller's next step looks at it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs plain SQL on a save as an outside tool would; returns the SQLite result code.
int RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which is how tests build a save from nothing with their
    // first statement.
    int rc = sqlite3_open(path.c_str(), &db);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    // Runs after a failed open too, because SQLite usually hands out a handle even then. Closing
    // the last connection also folds a write-ahead log back into the database file, so ReadBytes
    // sees the full content afterwards.
    sqlite3_close(db);
    return rc;
}

// Opens a save that is expected to give no trouble. The checks are EXPECT because ASSERT can't be
// used in a function that returns a value; callers therefore test the result for null before using
// it.
std::unique_ptr<SqliteStore> OpenStore(const std::string& dir) {
    auto opened = SqliteStore::Open(dir);
    EXPECT_EQ(opened.error, "");
    // The streamed front() is evaluated only when the check fails, that is, when the list has at
    // least one element.
    EXPECT_TRUE(opened.errors.empty()) << opened.errors.front();
    EXPECT_TRUE(opened.warnings.empty()) << opened.warnings.front();
    // opened.store is a member and not a local variable, so it isn't moved on return by itself; a
    // unique_ptr needs the explicit move.
    return std::move(opened.store);
}

// The first column of every row `sql` gives, read as an outside tool would.
std::vector<std::string> RawRows(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                // SQLite passes a null pointer for an SQL NULL. Writing it as the text NULL keeps
                // the row in the list, so the number of rows stays true.
                static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0]
                                                                                 : "NULL");
                // A non-zero result would make sqlite3_exec stop after this row.
                return 0;
            },
            &rows, nullptr);
    }
    sqlite3_close(db);
    return rows;
}

// The reads every store must agree with, given what it should hold.
void ExpectHolds(const ProgressStore& store, const Entries& expected) {
    // The lists are compared element by element, so this checks the order by key as well as the
    // contents. Expected lists have to be written in sorted order.
    EXPECT_EQ(store.All(), expected);
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE("key " + key);
        EXPECT_TRUE(store.HasKey(key));
        // Each key is read as both types. A read of the wrong type must return the caller's
        // default and not a converted value, which is why the defaults -7 and "fallback" are
        // values that no case stores.
        if (const int* number = std::get_if<int>(&value)) {
            EXPECT_EQ(store.GetInt(key, -7), *number);
            EXPECT_EQ(store.GetString(key, "fallback"), "fallback");
        } else {
            EXPECT_EQ(store.GetString(key, "fallback"), std::get<std::string>(value));
            EXPECT_EQ(store.GetInt(key, -7), -7);
        }
    }
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_EQ(store.GetInt("absent", 9), 9);
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetString("absent", "none"), "none");
    EXPECT_EQ(store.GetString("absent"), "");
}

// Forks; the child runs `body` and exits with its result without returning into the test.
pid_t Spawn(const std::function<int()>& body) {
    // The child works on a copy of the parent's memory, so nothing it changes in captured
    // variables comes back; results travel by exit code, pipe or file. If fork fails, the caller
    // gets -1.
    const pid_t pid = fork();
    // _exit skips the parent's exit handlers and buffered output, which the child holds as copies.
    // Locals of body are destroyed when it returns, so a store in it closes normally, unless body
    // itself calls _exit.
    if (pid == 0) _exit(body());
    return pid;
}

int WaitExitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A death by signal is mapped to 128 plus its number, as shells do: SIGKILL is 9 and gives
    // 137. That keeps it apart from the small codes the children return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Built by appending: g++ 12 -O2 warns falsely on `"k" + std::to_string(i)`.
std::string NumberedKey(int i) {
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

// Collects exactly size bytes, because one read on a pipe may give fewer. For a 4-byte int that
// arrives as 3 and 1, the loop runs twice. It returns false at the end of the pipe or on an error,
// and data may then be partly filled.
bool ReadFull(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        // An interrupted read has transferred nothing, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// ---- the same behaviour from both stores ----

struct RoundTripCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and has
    // to be unique in the table.
    const char* name;
    std::function<void(ProgressStore&)> act;
    // Sorted by the bytes of the key, because it is compared directly with All().
    Entries expected;
};

const RoundTripCase kRoundTrips[] = {
    {"Ints",
     [](ProgressStore& s) {
         s.SetInt("coins", 42);
         s.SetInt("debt", -5);
         // The two ends of the int range must survive the trip through SQLite's 64-bit integers.
         s.SetInt("max", INT_MAX);
         s.SetInt("min", INT_MIN);
         s.SetInt("zero", 0);
     },
     {{"coins", 42}, {"debt", -5}, {"max", INT_MAX}, {"min", INT_MIN}, {"zero", 0}}},
    {"Texts",
     [](ProgressStore& s) {
         // A key with empty text still exists: HasKey must be true and GetString must give the
         // empty text, not the default.
         s.SetString("empty", "");
         s.SetString("name", "Ada");
         // The explicit length of 3 keeps the zero byte and the b after it. A store that handled
         // values as C strings would give back just "a".
         s.SetString("nul", std::string("a\0b", 3));
         s.SetString("utf8", "h\u00e9llo \u2713");
     },
     {{"empty", std::string()},
      {"name", std::string("Ada")},
      {"nul", std::string("a\0b", 3)},
      {"utf8", std::string("h\u00e9llo \u2713")}}},
    {"OverwriteSameType",
     [](ProgressStore& s) {
         s.SetInt("best", 1);
         s.SetInt("best", 2);
         s.SetString("skin", "red");
         s.SetString("skin", "blue");
     },
     {{"best", 2}, {"skin", std::string("blue")}}},
    {"OverwriteOtherType",
     [](ProgressStore& s) {
         // A key has a single value whatever its type, so writing the other type must replace the
         // old value and leave no second entry behind.
         s.SetInt("a", 1);
         s.SetString("a", "one");
         s.SetString("b", "two");
         s.SetInt("b", 2);
     },
     {{"a", std::string("one")}, {"b", 2}}},
    {"Delete",
     [](ProgressStore& s) {
         s.SetInt("keep", 1);
         s.SetInt("drop", 2);
         s.SetString("dropText", "x");
         s.DeleteKey("drop");
         s.DeleteKey("dropText");
         // Deleting a key that was never set has no effect and is no error.
         s.DeleteKey("never-set");
     },
     {{"keep", 1}}},
    {"SortedByKeyBytes",
     [](ProgressStore& s) {
         // Bytes decide the order, not the alphabet: the empty key comes first, and B (0x42) sorts
         // before a (0x61).
         s.SetInt("b", 1);
         s.SetInt("a", 2);
         s.SetInt("B", 3);
         s.SetInt("", 4);
     },
     {{"", 4}, {"B", 3}, {"a", 2}, {"b", 1}}},
    {"ActionGroupedInATransaction",
     [](ProgressStore& s) {
         s.SetInt("coins", 10);
         ProgressStore::Transaction buy(s);
         s.SetInt("turtle", 1);
         s.SetInt("coins", s.GetInt("coins") - 4);  // reads see the action so far
         {
             // A transaction opened inside another joins it. Leaving this block without Commit
             // neither ends nor cancels the action; the outer one decides.
             ProgressStore::Transaction joined(s);
             s.SetString("note", "bought");
         }
         buy.Commit();
         buy.Commit();  // once only
     },
     {{"coins", 6}, {"note", std::string("bought")}, {"turtle", 1}}},
    // A failing action is saved as absent: what it changed, made or removed is back.
    {"ActionThatThrowsIsTakenBack",
     [](ProgressStore& s) {
         s.SetInt("coins", 10);
         s.SetInt("keep", 1);
         try {
             // Coins goes from 10 to 0 and then to 3 inside the action, and must come back as 10,
             // the value before the outermost transaction, not as the 0 seen by the joined one.
             ProgressStore::Transaction failing(s);
             s.SetInt("coins", 0);
             s.SetString("made", "x");
             s.DeleteKey("keep");
             ProgressStore::Transaction joined(s);
             s.SetInt("coins", 3);
             // Unwinding destroys the joined transaction first and the outer one second, with
             // neither committed by hand. Leaving by an exception is what takes the changes back;
             // leaving a scope normally commits them.
             throw std::runtime_error("halfway");
         } catch (const std::runtime_error&) {
         }
     },
     {{"coins", 10}, {"keep", 1}}},
    {"KeyLooksLikeSql",
     [](ProgressStore& s) { s.SetString("x'); DROP TABLE progress; --", "'\"?1"); },
     {{"x'); DROP TABLE progress; --", std::string("'\"?1")}}},
};

enum class Kind { Memory, Sqlite };

// One test for each pair of store kind and case, so a new entry in kRoundTrips is run against both
// stores.
class StoreRoundTrip : public ::testing::TestWithParam<std::tuple<Kind, RoundTripCase>> {};

TEST_P(StoreRoundTrip, HoldsWhatWasWritten) {
    const auto& [kind, c] = GetParam();
    if (kind == Kind::Memory) {
        MemoryStore store;
        // The same checks on an empty expectation show that a new store starts without keys and
        // answers with defaults.
        ExpectHolds(store, {});
        c.act(store);
        ExpectHolds(store, c.expected);
        // The memory store has no file, so there is nothing to reopen.
        return;
    }
    TempDir dir;
    {
        // The store lives in its own block so that it is closed before the second open. The checks
        // after that can then be met only from the file.
        auto store = OpenStore(dir.path());
        ASSERT_NE(store, nullptr);
        ExpectHolds(*store, {});
        c.act(*store);
        ExpectHolds(*store, c.expected);
    }
    SCOPED_TRACE("after reopening");
    auto reopened = OpenStore(dir.path());
    ASSERT_NE(reopened, nullptr);
    ExpectHolds(*reopened, c.expected);
}

INSTANTIATE_TEST_SUITE_P(BothStores, StoreRoundTrip,
                         ::testing::Combine(::testing::Values(Kind::Memory, Kind::Sqlite),
                                            ::testing::ValuesIn(kRoundTrips)),
                         [](const auto& info) {
                             // Joins the kind and the case name, for example MemoryInts or
                             // SqliteDelete.
                             return std::string(std::get<0>(info.param) == Kind::Memory
                                                    ? "Memory"
                                                    : "Sqlite") +
                                    std::get<1>(info.param).name;
                         });

// ---- one action, one transaction ----

// What a kill at the moment of a refused commit leaves: the action before, whole.
TEST(SqliteStore, AnActionIsOneCommitAndARefusedOneWaitsWhole) {
    TempDir dir;
    {
        auto store = OpenStore(dir.path());
        ASSERT_NE(store, nullptr);
        std::vector<std::string> reports;
        store->SetErrorSink([&](const std::string& line) { reports.push_back(line); });
        int commits = 0;
        bool refuse = false;
        // Stands in for the disk's answer at commit time. It counts the attempts, and returning
        // false refuses one, so no real disk fault is needed here.
        store->SetCommitCheck([&] {
            ++commits;
            return !refuse;
        });
        {
            // No call to Commit is made: the action is committed when this object is destroyed at
            // the end of the block.
            ProgressStore::Transaction action(*store);
            store->SetInt("a", 1);
            store->SetInt("b", 2);
            EXPECT_EQ(commits, 0) << "nothing reaches the disk before the action ends";
        }
        // Two writes in one action make one commit, so a crash can't leave a without b.
        EXPECT_EQ(commits, 1);

        refuse = true;
        bool rowSaved = false;
        {
            ProgressStore::Transaction action(*store);
            store->SetInt("a", 10);
            store->SetInt("b", 20);
            // Another table's row joins the action and waits with it.
            store->StageWrite(
                "a row",
                [](SqliteConnection db) {
                    // This runs again when the action is retried, so the table is created only if
                    // it is missing. The insert has no such guard: if the refused attempt had left
                    // its row behind, the count at the end would be 2.
                    return sqlite3_exec(db.get(),
                                        "CREATE TABLE IF NOT EXISTS extra(x);"
                                        "INSERT INTO extra VALUES(1)",
                                        nullptr, nullptr, nullptr);
                },
                [&] { rowSaved = true; });
        }
        EXPECT_EQ(commits, 2);
        EXPECT_EQ(store->PendingKeys(), (std::vector<std::string>{"a", "b"}));
        EXPECT_TRUE(store->HasPending());
        // The callback for a staged write is held back until the commit has gone through, so a
        // refused attempt must not call it.
        EXPECT_FALSE(rowSaved);
        // Reads give the new value although the disk still has 1: the game carries on with what it
        // wrote.
        EXPECT_EQ(store->GetInt("a"), 10);
        ASSERT_EQ(reports.size(), 1u) << "one report for the action";
        // The report lists the keys in quotes and then the staged write under the label given to
        // StageWrite.
        EXPECT_NE(reports[0].find("\"a\", \"b\", a row"), std::string::npos) << reports[0];

        refuse = false;
        store->RetryPending();
        // One more attempt takes both keys and the row together, so the count moves from 2 to 3
        // and not to 5.
        EXPECT_EQ(commits, 3);
        EXPECT_FALSE(store->HasPending());
        EXPECT_TRUE(rowSaved);
    }
    auto reopened = OpenStore(dir.path());
    ASSERT_NE(reopened, nullptr);
    ExpectHolds(*reopened, {{"a", 10}, {"b", 20}});
    sqlite3_stmt* rows = nullptr;
    // The query goes through the store's own connection, because the open store holds the database
    // locked against others.
    ASSERT_EQ(sqlite3_prepare_v2(reopened->Connection().get(), "SELECT count(*) FROM extra", -1,
                                 &rows, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(rows, 0), 1) << "the row was saved once";
    // A statement that is still open would hold up the closing of the connection when the store is
    // destroyed.
    sqlite3_finalize(rows);
}

TEST(SqliteStore, AnActionRefusedToTheEndIsAbsentAfterARestart) {
    TempDir dir;
    {
        auto store = OpenStore(dir.path());
        ASSERT_NE(store, nullptr);
        store->SetErrorSink([](const std::string&) {});
        // Written before the check starts refusing, so this value is on disk and is what the
        // restart must find.
        store->SetInt("coins", 100);
        store->SetCommitCheck([] { return false; });
        // Declared after the store and so destroyed before it: the commit is refused first, and
        // then the store closes with the values still pending. Neither the turtle nor the lower
        // coin count may appear, since one without the other would be half a purchase.
        ProgressStore::Transaction buy(*store);
        store->SetInt("turtle", 1);
        store->SetInt("coins", 60);
    }
    auto reopened = OpenStore(dir.path());
    ASSERT_NE(reopened, nullptr);
    ExpectHolds(*reopened, {{"coins", 100}});
}

// ---- the file on disk ----

TEST(SqliteStore, FileIsPlainSqliteWithTypedValues) {
    TempDir dir;
    {
        auto store = OpenStore(dir.path());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->Path(), dir.DbPath());
        store->SetInt("coins", 42);
        store->SetString("name", "Ada");
    }
    sqlite3* db = nullptr;
    // Opened read-only so that looking at the file can't change it.
    ASSERT_EQ(sqlite3_open_v2(dir.DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> rows;
    const auto collect = [](void* out, int columns, char** values, char**) {
        std::string row;
        // Joins the columns as a|b|c. values[i] would be null for an SQL NULL and must not reach
        // std::string, so the queries below have to return none.
        for (int i = 0; i < columns; ++i) row += std::string(i ? "|" : "") + values[i];
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    // sqlite3_exec runs the three statements in order and calls collect for the rows of each, so
    // rows holds the schema, then the journal mode, then the data. The mode reads wal because
    // SQLite records it in the file.
    const char* sql =
        "SELECT sql FROM sqlite_master WHERE name = 'progress';"
        "PRAGMA journal_mode;"
        "SELECT key, typeof(value), value FROM progress ORDER BY key;";
    EXPECT_EQ(sqlite3_exec(db, sql, collect, &rows, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The table text is compared letter for letter, so a change in the spacing of the store's
    // CREATE TABLE shows up here too.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY, value NOT NULL)",
                        "wal", "coins|integer|42", "name|text|Ada"}));
}

TEST(SqliteStore, HandEditedValuesOfTheWrongShapeReadAsDefault) {
    struct Case {
        const char* key;
        // Pasted into the INSERT as SQL, so a text value carries its own quotes and a blob its x
        // prefix.
        const char* literal;
        std::optional<ProgressStore::Value> readable;  // nullopt: neither int nor text
    };
    // The cases sit on both sides of the int range: 2147483647 is readable, and one more is not.
    // 1099511627776 is 2 to the power of 40, whose low 32 bits are zero, so a plain cast to int
    // would pass for a stored 0; the report and the -7 default expose that.
    const Case cases[] = {
        {"int32max", "2147483647", INT_MAX},     {"int32min", "-2147483648", INT_MIN},
        {"tooBig", "2147483648", std::nullopt},  {"tooSmall", "-2147483649", std::nullopt},
        {"huge", "1099511627776", std::nullopt}, {"real", "3.5", std::nullopt},
        {"blob", "x'00ff'", std::nullopt},       {"text", "'12'", std::string("12")},
    };
    TempDir dir;
    { ASSERT_NE(OpenStore(dir.path()), nullptr); }
    for (const Case& c : cases) {
        const std::string sql =
            std::string("INSERT INTO progress VALUES('") + c.key + "', " + c.literal + ")";
        ASSERT_EQ(RawSql(dir.DbPath(), sql), SQLITE_OK) << sql;
    }
    // Taken after the raw connections have closed, as the reference for showing that opening,
    // reading and closing leave the file unchanged byte for byte.
    const std::string before = ReadBytes(dir.DbPath());
    const auto typesBefore = RawRows(dir.DbPath(), "SELECT typeof(value) FROM progress");
    {
        auto store = OpenStore(dir.path());
        ASSERT_NE(store, nullptr);
        std::vector<std::string> reports;
        store->SetErrorSink([&](const std::string& message) { reports.push_back(message); });
        Entries readable;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            // A value that can't be read still counts as a present key, so the game doesn't
            // mistake it for one that was never saved.
            EXPECT_TRUE(store->HasKey(c.key));
            if (c.readable) {
                readable.emplace_back(c.key, *c.readable);
                continue;
            }
            const size_t reported = reports.size();
            EXPECT_EQ(store->GetInt(c.key), 0);
            // ASSERT and not EXPECT, because the next check calls back(), which needs a non-empty
            // list.
            ASSERT_EQ(reports.size(), reported + 1);
            EXPECT_NE(reports.back().find(std::string("\"") + c.key + "\""), std::string::npos)
                << reports.back();
            EXPECT_EQ(reports.back().find('\n'), std::string::npos);
            EXPECT_EQ(store->GetInt(c.key, -7), -7);  // once per key
            EXPECT_EQ(reports.size(), reported + 1);
            EXPECT_EQ(store->GetString(c.key, "fallback"), "fallback");
        }
        // The cases are listed by theme, while All() is sorted by key. All() also leaves out the
        // values that are neither an int nor text.
        std::sort(readable.begin(), readable.end());
        EXPECT_EQ(store->All(), readable);
        EXPECT_EQ(store->GetInt("int32min", 0), INT_MIN);
        // Starts the count afresh. The key "text" was skipped by the loop, so its one report is
        // still to come.
        reports.clear();
        EXPECT_EQ(store->GetInt("text", -7), -7);  // a number written as text stays text
        EXPECT_EQ(reports.size(), 1u);
        // A misread must not put a default in the queue for writing, since that would later
        // replace the odd value on disk.
        EXPECT_TRUE(store->PendingKeys().empty());
    }
    // Reading wrote nothing back: the odd values are there as they were.
    EXPECT_EQ(RawRows(dir.DbPath(), "SELECT typeof(value) FROM progress"), typesBefore);
    EXPECT_EQ(ReadBytes(dir.DbPath()), before);
}

// Text saved by a faulty build or an editor: the game and the dump get U+FFFD for bad bytes,
// and the save keeps the bytes it had.
TEST(SqliteStore, TextThatIsNotUtf8ReadsMendedAndStaysOnDiskAsItWas) {
    TempDir dir;
    { ASSERT_NE(OpenStore(dir.path()), nullptr); }
    // The CAST from a blob stores the bytes as text without checking them. One row has the bad
    // byte in its key and the other has two in its value, so both sides of the reading code are
    // covered.
    ASSERT_EQ(RawSql(dir.DbPath(),
                     "INSERT INTO progress VALUES(CAST(X'4E61FF6D65' AS TEXT), 1);"
                     "INSERT INTO progress VALUES('FedTime', CAST(X'3132C0AF33' AS TEXT));"),
              SQLITE_OK);
    {
        auto store = OpenStore(dir.path());
        ASSERT_NE(store, nullptr);
        // Each bad byte becomes one U+FFFD, so the pair C0 AF gives two of them and the digit
        // after it survives. FedTime sorts before the mended name.
        EXPECT_EQ(store->All(),
                  (Entries{{"FedTime", std::string("12\uFFFD\uFFFD3")}, {"Na\uFFFDme", 1}}));
        EXPECT_EQ(store->GetString("FedTime"), "12\uFFFD\uFFFD3");
        // A normal write to another key, to show that saving doesn't rewrite the mended rows along
        // the way.
        store->SetInt("CoinCount", 5);
    }
    // Compared in hex so that the raw bytes are seen. The value 1 shows as 31 because hex() works
    // on the text of a number.
    EXPECT_EQ(RawRows(dir.DbPath(),
                      "SELECT hex(key) || ':' || hex(value) FROM progress "
                      "WHERE key <> 'CoinCount' ORDER BY key"),
              (std::vector<std::string>{"46656454696D65:3132C0AF33", "4E61FF6D65:31"}));
}

// A save made before the key column was NOT NULL is moved into the current layout whole.
TEST(SqliteStore, AnEarlierLayoutIsCarriedOverWithItsValues) {
    TempDir dir;
    // The key column lacks NOT NULL, which is the one difference from the current table. One value
    // is an integer and one is text made of digits, so the move has to keep types as well as
    // values.
    ASSERT_EQ(RawSql(dir.DbPath(),
                     "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE progress(key TEXT PRIMARY KEY, value NOT NULL);"
                     "INSERT INTO progress VALUES('CoinCount', 120), ('FedTime', '638000');"),
              SQLITE_OK);
    {
        auto store = OpenStore(dir.path());
        ASSERT_NE(store, nullptr);
        ExpectHolds(*store, {{"CoinCount", 120}, {"FedTime", std::string("638000")}});
    }
    // Exactly two rows also means that no helper table from the move is left in the schema.
    EXPECT_EQ(RawRows(dir.DbPath(), "SELECT sql FROM sqlite_master"),
              (std::vector<std::string>{
                  "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY, value NOT NULL)",
                  "NULL"}));  // the primary key's own index
    // The second open meets the new layout and must pass without a report, like an ordinary save.
    auto reopened = OpenStore(dir.path());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("CoinCount"), 120);
}

TEST(SqliteStore, CreatesMissingFoldersPrivately) {
    TempDir dir;
    const std::string nested = dir.path() + "/a/b/c";
    auto store = OpenStore(nested);
    ASSERT_NE(store, nullptr);
    // Each folder that had to be made is checked, because the outer ones could otherwise be left
    // open to other users while the innermost is private.
    for (const std::string& folder : {dir.path() + "/a", dir.path() + "/a/b", nested}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        // The mask drops the file type bits from st_mode, leaving the permission bits to compare.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(fs::exists(nested + "/progress.db"));
    // The save and the log beside it are the player's alone, whatever the umask.
    store->SetInt("coins", 1);
    // Checked while the store is still open and after a write, because SQLite removes the -wal
    // when the last connection closes.
    for (const std::string& file : {nested + "/progress.db", nested + "/progress.db-wal"}) {
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

// Another program's SQLite file at the save's place is refused and left exactly as it was.
struct ForeignCase {
    const char* name;
    // Builds the whole file; the test adds nothing of its own before opening it as a save.
    const char* sql;
};

class ForeignFile : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFile, IsRefusedAndLeftAsItWas) {
    TempDir dir;
    ASSERT_EQ(RawSql(dir.DbPath(), GetParam().sql), SQLITE_OK);
    // The reference copy is made after RawSql has closed the file and before the store gets to see
    // it.
    const std::string before = ReadBytes(dir.DbPath());
    auto opened = SqliteStore::Open(dir.path(), std::chrono::milliseconds(0));
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_NE(opened.error.find(dir.DbPath()), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find("another program"), std::string::npos) << opened.error;
    EXPECT_TRUE(opened.errors.empty()) << "not damage to move aside";
    EXPECT_EQ(ReadBytes(dir.DbPath()), before);
    // No -wal may appear: even a change of journal mode would already have altered a file that
    // belongs to someone else.
    EXPECT_FALSE(fs::exists(dir.DbPath() + "-wal"));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();
}

// The second file has exactly the table a save has, so the application id alone must be enough to
// refuse it.
INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFile,
    ::testing::Values(ForeignCase{"TablesOfItsOwn",
                                  "CREATE TABLE notes(t); INSERT INTO notes "
                                  "VALUES('x');"},
                      ForeignCase{"StampedByAnotherApplication",
                                  "PRAGMA application_id = 42; CREATE TABLE progress(key TEXT NOT "
                                  "NULL PRIMARY KEY, value NOT NULL);"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, ASaveOfAnEarlierBuildIsStillOurs) {
    TempDir dir;
    // This file has no application id and holds a second table beside progress, yet it must open
    // without an error or a warning.
    ASSERT_EQ(RawSql(dir.DbPath(),
                     "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY, value NOT NULL);"
                     "CREATE TABLE leaderboard(id INTEGER PRIMARY KEY, board TEXT NOT NULL, "
                     "score INTEGER NOT NULL, ticks INTEGER NOT NULL);"
                     "INSERT INTO progress VALUES('coins', 3);"),
              SQLITE_OK);
    auto store = OpenStore(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("coins"), 3);
}

// A folder where SQLite keeps a file of the save is named, not the save.
TEST(SqliteStore, AFolderBesideTheSaveIsNamed) {
    // SQLite puts its log at -wal and its rollback journal at -journal. A folder with either name
    // blocks it although the save itself is fine.
    for (const char* side : {"-wal", "-journal"}) {
        TempDir dir;
        ASSERT_TRUE(fs::create_directory(dir.DbPath() + side));
        auto opened = SqliteStore::Open(dir.path(), std::chrono::milliseconds(0));
        EXPECT_EQ(opened.store, nullptr);
        EXPECT_NE(opened.error.find(dir.DbPath() + side + " is a folder"), std::string::npos)
            << opened.error;
    }
}

TEST(SqliteStore, UnusableFolderIsAClearError) {
    TempDir dir;
    const std::string file = dir.path() + "/plain-file";
    WriteBytes(file, "not a folder");
    // The file itself, a path one level below it, one two levels below it, and an empty path: none
    // of them can be made into a folder.
    for (const std::string& folder : {file, file + "/sub", file + "/a/b", std::string()}) {
        SCOPED_TRACE("folder '" + folder + "'");
        const auto opened = SqliteStore::Open(folder, std::chrono::milliseconds(0));
        EXPECT_EQ(opened.store, nullptr);
        // An empty string is found in whatever text is searched, so looking for the folder's name
        // would prove nothing in the last case. The words "no folder" are looked for instead.
        EXPECT_NE(opened.error.find(folder.empty() ? "no folder" : folder), std::string::npos)
            << opened.error;
    }
    EXPECT_EQ(ReadBytes(file), "not a folder");
}

// ---- damaged saves ----

enum class Damage {
    // DamageName indexes a list of names by these values, so the order here and there must match.
    // A new kind also needs a case in MakeDamaged and an entry in the instantiation.
    Garbage,
    GarbageWithWal,
    Truncated,
    WrongTable,
    KeyNotPrimary,
    ValueMayBeNull,
    IndexDisagreesWithRows,
    // Files SQLite refuses with an answer that could also come from the machine.
    SchemaFormatTooNew,
    WriteVersionTooNew,
    HeaderCutShortWithEmptyWal,
    CellSizeBeyondMemory,
    TableRenamedWithOtherColumns
};

// A save the game made and closed, with everything folded into progress.db.
void MakeSound(const TempDir& dir) {
    auto store = OpenStore(dir.path());
    // A failed ASSERT returns from this helper only. The caller goes on, though the test is
    // already marked as failed.
    ASSERT_NE(store, nullptr);
    store->SetInt("CoinCount", 120);
}

// Replaces bytes without changing the length, so the pages and offsets that follow stay where they
// were and just the chosen field is wrong.
void OverwriteBytes(const std::string& path, size_t at, const std::string& bytes) {
    std::string content = ReadBytes(path);
    // Keeps the patch inside the file: replace would throw for a start beyond the end and would
    // lengthen the string if the patch ran past it.
    ASSERT_LE(at + bytes.size(), content.size());
    content.replace(at, bytes.size(), bytes);
    WriteBytes(path, content);
}

// Leaves a damaged progress.db (and maybe a stray -wal) in `dir`.
void MakeDamaged(const TempDir& dir, Damage damage) {
    const std::string db = dir.DbPath();
    switch (damage) {
        case Damage::Garbage:
        case Damage::GarbageWithWal: {
            std::string junk;
            // Gives 7,090 bytes of text, so the file is long enough for a header and still doesn't
            // begin like a database.
            for (int i = 0; i < 300; ++i) junk += "this is no database #" + std::to_string(i);
            WriteBytes(db, junk);
            // The stray log must move aside together with its database. Left behind, it would lie
            // beside the fresh save.
            if (damage == Damage::GarbageWithWal) WriteBytes(db + "-wal", "stray wal bytes");
            break;
        }
        case Damage::Truncated: {
            {
                auto store = OpenStore(dir.path());
                ASSERT_NE(store, nullptr);
                // 200 values of 300 characters are 60,000 bytes, so the save spans many pages and
                // halving it cuts off ones that are in use.
                for (int i = 0; i < 200; ++i) {
                    store->SetString("level" + std::to_string(i), std::string(300, 'a' + i % 26));
                }
            }
            // Measured once the inner block has closed the store; before that, much of the data
            // could still be in the -wal.
            const auto size = fs::file_size(db);
            ASSERT_GT(size, 16384u);
            fs::resize_file(db, size / 2);
            break;
        }
        case Damage::WrongTable:
            // The table has the right name but neither a key nor a value column.
            ASSERT_EQ(RawSql(db,
                             "CREATE TABLE progress(id INTEGER, score REAL, extra);"
                             "INSERT INTO progress VALUES(1, 2.5, 'x');"),
                      SQLITE_OK);
            break;
        case Damage::KeyNotPrimary:
            // Without a primary key the same name can occur twice, here with 1 and 2, and there is
            // no telling which one counts.
            ASSERT_EQ(RawSql(db,
                             "CREATE TABLE progress(key TEXT NOT NULL, value NOT NULL);"
                             "INSERT INTO progress VALUES('CoinCount', 1), ('CoinCount', 2);"),
                      SQLITE_OK);
            break;
        case Damage::ValueMayBeNull:
            // A missing NOT NULL lets a NULL in, which is neither an int nor text.
            ASSERT_EQ(RawSql(db,
                             "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY, value);"
                             "INSERT INTO progress VALUES('CoinCount', NULL);"),
                      SQLITE_OK);
            break;
        case Damage::IndexDisagreesWithRows: {
            // The key index and another table's index trade places: every page is still used
            // once, so the quick check passes, but an upsert no longer finds the key it replaces.
            ASSERT_EQ(RawSql(db,
                             "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY, value NOT NULL);"
                             "INSERT INTO progress VALUES('CoinCount', 100), ('Highscore', 5);"
                             "CREATE TABLE spare(key TEXT PRIMARY KEY);"
                             "INSERT INTO spare VALUES('Age');"),
                      SQLITE_OK);
            // Sorted by name, the index of progress comes first, so roots[0] is its page and
            // roots[1] that of spare.
            const auto roots =
                RawRows(db,
                        "SELECT rootpage FROM sqlite_master WHERE name IN "
                        "('sqlite_autoindex_progress_1', 'sqlite_autoindex_spare_1') "
                        "ORDER BY name");
            ASSERT_EQ(roots.size(), 2u);
            // SQLite refuses direct changes to its schema table unless writable_schema is on. With
            // roots 3 and 5, the index of progress is now said to start at page 5 and that of
            // spare at page 3.
            ASSERT_EQ(RawSql(db,
                             "PRAGMA writable_schema=ON;"
                             "UPDATE sqlite_master SET rootpage = CASE name "
                             "WHEN 'sqlite_autoindex_progress_1' THEN " +
                                 roots[1] + " ELSE " + roots[0] +
                                 " END WHERE name IN ('sqlite_autoindex_progress_1', "
                                 "'sqlite_autoindex_spare_1');"),
                      SQLITE_OK);
            // Makes sure the damage is of the hidden kind. If the quick check saw it, this case
            // would no longer test the deeper comparison of index and rows.
            ASSERT_EQ(RawRows(db, "PRAGMA quick_check"), std::vector<std::string>{"ok"});
            break;
        }
        // Header offsets of SQLite's file format.
        case Damage::SchemaFormatTooNew:
            MakeSound(dir);
            // Offset 44 holds the schema format as a 4-byte big-endian number, and 0x30 is the 48
            // named in the error. The explicit length is needed because the literal starts with
            // zero bytes.
            OverwriteBytes(db, 44, std::string("\0\0\0\x30", 4));
            break;
        case Damage::WriteVersionTooNew:
            MakeSound(dir);
            // Byte 18 is the write version and byte 19 the read version. A save in WAL mode has 2
            // in both, so changing the first to 3 gives the "3.2" in the error.
            OverwriteBytes(db, 18, "\x03");
            break;
        case Damage::HeaderCutShortWithEmptyWal:
            MakeSound(dir);
            // The header is 100 bytes long, so 49 bytes keep its start, including the signature,
            // and lose the rest.
            fs::resize_file(db, 49);
            // An empty log is still a file, and the test expects it back beside the backup.
            WriteBytes(db + "-wal", "");
            break;
        case Damage::CellSizeBeyondMemory: {
            // On small pages a payload size of nine 0xff bytes is read as gigabytes to allocate.
            ASSERT_EQ(RawSql(db,
                             "PRAGMA page_size=512;"
                             "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY, value NOT NULL);"
                             "INSERT INTO progress VALUES('CoinCount', 1);"),
                      SQLITE_OK);
            const std::string page = ReadBytes(db);
            // Reads a two-byte big-endian number, as SQLite stores them. The cast to uint8_t
            // matters because char may be signed: 0x01 0xC8 must give 456 and not have its low
            // byte extended with ones.
            const auto u16 = [&](size_t at) {
                return static_cast<size_t>(static_cast<uint8_t>(page[at])) << 8 |
                       static_cast<uint8_t>(page[at + 1]);
            };
            // On the first page the b-tree header follows the 100-byte file header, and its cell
            // count is at offset 3.
            const size_t cells = u16(100 + 3);
            ASSERT_EQ(cells, 2u);  // the table's and its key index's rows in the schema
            // A leaf header takes 8 bytes and is followed by 2-byte cell pointers, so with two
            // cells the last pointer is at 100 + 8 + 2 = 110. It holds the cell's place in the
            // page, which on page one is also its place in the file. The cell starts with its
            // payload size, a variable-length number of at most nine bytes.
            OverwriteBytes(db, u16(100 + 8 + 2 * (cells - 1)), std::string(9, '\xff'));
            break;
        }
        case Damage::TableRenamedWithOtherColumns:
            // SQLite ignores case in table names, so progRess still answers to progress, but its
            // second column is called value0.
            ASSERT_EQ(
                RawSql(db,
                       "CREATE TABLE progress(key TEXT NOT NULL PRIMARY KEY, value0 NOT NULL);"
                       "INSERT INTO progress VALUES('CoinCount', 1);"
                       "PRAGMA writable_schema=ON;"
                       "UPDATE sqlite_master SET name = 'progRess' WHERE name = 'progress';"),
                SQLITE_OK);
            break;
    }
}

// What the error line says of each damage beyond the two file names, when it names the fault.
std::string DamageDetail(Damage damage) {
    switch (damage) {
        case Damage::SchemaFormatTooNew:
            return "schema format 48 is unknown";
        case Damage::WriteVersionTooNew:
            return "file format version 3.2 is unknown";
        case Damage::HeaderCutShortWithEmptyWal:
            return "shorter than a database header";
        case Damage::TableRenamedWithOtherColumns:
            return "unexpected layout";
        // For the other kinds no wording is demanded: an empty string is found in whatever message
        // there is, so the caller's check passes.
        default:
            return {};
    }
}

std::vector<std::string> Backups(const TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // The backup of a -wal has the same prefix and is skipped, so the count is one for each
        // damaged database. A log set aside on its own is named progress.db-wal.damaged- and
        // doesn't match the prefix.
        if (name.rfind("progress.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    // Directory order isn't defined, so the list is sorted to give the same result on each run.
    std::sort(found.begin(), found.end());
    return found;
}

class DamagedSave : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedSave, IsKeptAsideAndAFreshSaveStarts) {
    TempDir dir;
    MakeDamaged(dir, GetParam());
    const std::string original = ReadBytes(dir.DbPath());
    const std::string originalWal = ReadBytes(dir.DbPath() + "-wal");
    // Kept apart from the bytes, because a missing log and an empty one both read as an empty
    // string.
    const bool hadWal = fs::exists(dir.DbPath() + "-wal");

    auto opened = SqliteStore::Open(dir.path());
    ASSERT_NE(opened.store, nullptr) << opened.error;
    EXPECT_EQ(opened.error, "");
    const auto backups = Backups(dir);
    ASSERT_EQ(backups.size(), 1u);
    // A damaged database is reported as an error; warnings stay empty here.
    EXPECT_TRUE(opened.warnings.empty());
    ASSERT_EQ(opened.errors.size(), 1u);
    const std::string& warning = opened.errors.front();
    // The space after the path matters: the backup's path begins with the same characters, so
    // without it a message naming only the backup would pass.
    EXPECT_NE(warning.find(dir.DbPath() + " "), std::string::npos) << warning;
    EXPECT_NE(warning.find(backups.front()), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos);
    EXPECT_NE(warning.find(DamageDetail(GetParam())), std::string::npos) << warning;
    // The backup must be the damaged file byte for byte, so that whatever can be rescued from it
    // still can be.
    EXPECT_EQ(ReadBytes(backups.front()), original);
    // Kept as found: with its -wal if it had one, and without one SQLite made on the way.
    EXPECT_EQ(fs::exists(backups.front() + "-wal"), hadWal);
    EXPECT_EQ(ReadBytes(backups.front() + "-wal"), originalWal);

    EXPECT_TRUE(opened.store->All().empty());
    opened.store->SetInt("coins", 3);
    // Closes the fresh save before it is opened again, so the last check reads from the file.
    opened.store.reset();
    auto reopened = OpenStore(dir.path());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->All(), (Entries{{"coins", 3}}));
}

std::string DamageName(const ::testing::TestParamInfo<Damage>& info) {
    const char* names[] = {"Garbage",
                           "GarbageWithWal",
                           "Truncated",
                           "WrongTable",
                           "KeyNotPrimary",
                           "ValueMayBeNull",
                           "IndexDisagreesWithRows",
                           "SchemaFormatTooNew",
                           "WriteVersionTooNew",
                           "HeaderCutShortWithEmptyWal",
                           "CellSizeBeyondMemory",
                           "TableRenamedWithOtherColumns"};
    // Relies on the enumerators starting at 0 and following one another without gaps.
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedSave,
    ::testing::Values(Damage::Garbage, Damage::GarbageWithWal, Damage::Truncated,
                      Damage::WrongTable, Damage::KeyNotPrimary, Damage::ValueMayBeNull,
                      Damage::IndexDisagreesWithRows, Damage::SchemaFormatTooNew,
                      Damage::WriteVersionTooNew, Damage::HeaderCutShortWithEmptyWal,
                      Damage::CellSizeBeyondMemory, Damage::TableRenamedWithOtherColumns),
    DamageName);

TEST(SqliteStore, SecondDamageNeverOverwritesTheFirstBackup) {
    TempDir dir;
    std::vector<std::string> contents;
    for (int round = 0; round < 2; ++round) {
        // The two rounds differ in their text, so a second backup written over the first would be
        // noticed. The strings are also built in ascending order, as the comparison at the end
        // needs.
        contents.push_back("garbage round " + std::to_string(round) + std::string(600, '#'));
        WriteBytes(dir.DbPath(), contents.back());
        // The store closes at the end of each round, so the next round can overwrite the fresh
        // save with new garbage.
        const auto opened = SqliteStore::Open(dir.path());
        ASSERT_NE(opened.store, nullptr) << opened.error;
        EXPECT_EQ(opened.errors.size(), 1u);
    }
    const auto backups = Backups(dir);
    ASSERT_EQ(backups.size(), 2u);
    std::vector<std::string> kept = {ReadBytes(backups[0]), ReadBytes(backups[1])};
    // Sorted by content, because the names of the backups need not follow the order in which they
    // were made.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, contents);
}

// ---- a machine that refuses, with a sound save ----

// What keeps the save from being used, none of it the file's fault: it must stay where it is.
enum class Refusal {
    FileReadOnly,
    FileUnreadable,
    FolderReadOnly,
    FolderReadOnlyWithoutLockFile,
    DiskFullWhileCreating,
    DiskFullWhileCarryingOverAnEarlierLayout
};

struct RefusalCase {
    Refusal refusal;
    const char* name;
    const char* message;  // part of the error
};

const RefusalCase kRefusals[] = {
    {Refusal::FileReadOnly, "FileReadOnly", "the file is read-only"},
    {Refusal::FileUnreadable, "FileUnreadable", "Permission denied"},
    {Refusal::FolderReadOnly, "FolderReadOnly", "Permission denied"},
    {Refusal::FolderReadOnlyWithoutLockFile, "FolderReadOnlyWithoutLockFile", "Permission denied"},
    {Refusal::DiskFullWhileCreating, "DiskFullWhileCreating", "can't use the save"},
    {Refusal::DiskFullWhileCarryingOverAnEarlierLayout, "DiskFullWhileCarryingOverAnEarlierLayout",
     "can't use the save"},
};

// Serves as both user and group id. The parent hands the folder to it and the child switches to
// it, so the two must agree.
constexpr uid_t kOrdinaryUser = 65534;

// Opens the save in a child and gives back its error ("" when it opened). Root passes every
// permission check, so under root the child drops to an ordinary user who owns the folder.
std::string ErrorOfOpenInChild(const TempDir& dir, bool diskFull) {
    // The parent reads the text from the first end and the child writes to the second. Exit codes
    // 2 to 5 tell which step failed in the child and show up in the returned text.
    int result[2];
    if (pipe(result) != 0) return "no pipe";
    const pid_t child = Spawn([&] {
        close(result[0]);
        // The group has to change first: once the user id is given up, the process no longer has
        // the right to change its group.
        if (geteuid() == 0 && (setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0)) return 2;
        if (diskFull) {
            // By default, exceeding the file size limit kills the process. With the signal
            // ignored, the write fails with an error that the store can handle.
            signal(SIGXFSZ, SIG_IGN);
            rlimit full{};
            getrlimit(RLIMIT_FSIZE, &full);
            // Only the soft limit is lowered. It applies to files and not to pipes, so the answer
            // can still be sent to the parent.
            full.rlim_cur = 0;
            if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 3;
        }
        const auto opened = SqliteStore::Open(dir.path(), std::chrono::milliseconds(0));
        const std::string error = opened.store ? "" : opened.error;
        // An entry here would mean that the store blamed the file and put it aside, which is wrong
        // when the machine is at fault.
        if (!opened.errors.empty()) return 4;
        return write(result[1], error.data(), error.size()) == static_cast<ssize_t>(error.size())
                   ? 0
                   : 5;
    });
    // The parent has to give up its own copy of the write end, or the loop below would never see
    // the end of the pipe.
    close(result[1]);
    std::string error;
    char buffer[256];
    // Reads until the child closes its end, and only afterwards waits for it, so a long message
    // can't leave both waiting for each other.
    for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
    close(result[0]);
    const int code = WaitExitCode(child);
    return code == 0 ? error : "child failed with " + std::to_string(code);
}

class MachineRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MachineRefuses, IsAClearErrorAndTheSaveStaysAsItWas) {
    TempDir dir;
    const Refusal refusal = GetParam().refusal;
    if (refusal == Refusal::DiskFullWhileCarryingOverAnEarlierLayout) {
        // Its first open writes: the table is rebuilt and the log switched on.
        ASSERT_EQ(RawSql(dir.DbPath(),
                         "CREATE TABLE progress(key TEXT PRIMARY KEY, value NOT NULL);"
                         "INSERT INTO progress VALUES('CoinCount', 120);"),
                  SQLITE_OK);
    } else if (refusal != Refusal::DiskFullWhileCreating) {
        MakeSound(dir);
    }
    // Run with and without the lock file, because a folder that can't be written to then has to be
    // refused at different points.
    if (refusal == Refusal::FolderReadOnlyWithoutLockFile) fs::remove(dir.DbPath() + ".lock");
    // Root's files would be out of reach for the child after it drops to the ordinary user, and
    // the wrong refusal would be tested. An ordinary user running the tests owns the files
    // already.
    if (geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            ASSERT_EQ(chown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        }
        ASSERT_EQ(chown(dir.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    // Read before the permissions change, since the test process may not be able to read the file
    // afterwards. When the save doesn't exist yet this is empty, and the comparison later allows
    // an absent or empty file.
    const std::string before = ReadBytes(dir.DbPath());
    const auto restrict = [&](const std::string& path, fs::perms perms) {
        fs::permissions(path, perms);
    };
    switch (refusal) {
        case Refusal::FileReadOnly:
            restrict(dir.DbPath(), fs::perms::owner_read);
            break;
        case Refusal::FileUnreadable:
            restrict(dir.DbPath(), fs::perms::owner_write);
            break;
        case Refusal::FolderReadOnly:
        case Refusal::FolderReadOnlyWithoutLockFile:
            // Without the write permission files can still be found and opened in the folder, but
            // none can be made or removed.
            restrict(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
            break;
        default:
            break;
    }
    const bool diskFull = refusal == Refusal::DiskFullWhileCreating ||
                          refusal == Refusal::DiskFullWhileCarryingOverAnEarlierLayout;
    const std::string error = ErrorOfOpenInChild(dir, diskFull);
    // Permissions come back before the first check that may leave the test, because both the reads
    // below and the removal of the folder depend on them.
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (fs::exists(dir.DbPath())) {
        fs::permissions(dir.DbPath(), fs::perms::owner_read | fs::perms::owner_write);
    }

    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_NE(error.find(dir.path()), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(Backups(dir).empty());
    EXPECT_EQ(ReadBytes(dir.DbPath()), before);
    // No save existed in this case, so there are no values to find again.
    if (refusal == Refusal::DiskFullWhileCreating) return;
    auto store = OpenStore(dir.path());
    ASSERT_NE(store, nullptr);
    // Once the obstacle is gone the same file opens with its value, which for the earlier layout
    // includes the move that failed before.
    EXPECT_EQ(store->All(), (Entries{{"CoinCount", 120}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MachineRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- other processes ----

TEST(SqliteStore, SecondRunningCopyIsRefused) {
    TempDir dir;
    // The child reports through ready that it holds the save, and the parent ends the wait by
    // closing release.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = Spawn([&] {
        close(ready[0]);
        // If the child kept its copy of this write end, its own read below would never come to an
        // end.
        close(release[1]);
        auto opened = SqliteStore::Open(dir.path());
        if (!opened.store) return 2;
        opened.store->SetInt("owner", 1);
        if (write(ready[1], "r", 1) != 1) return 3;
        char byte;
        // Nothing is ever sent: the read blocks until the parent closes its end, then returns 0.
        // The child's store stays open for that time and closes normally on return.
        while (read(release[0], &byte, 1) > 0) {
        }
        return 0;
    });
    ASSERT_GT(child, 0);
    // With the parent's copy closed, the read below ends even if the child dies before it is
    // ready.
    close(ready[1]);
    close(release[0]);
    char byte = 0;
    const bool childReady = read(ready[0], &byte, 1) == 1;
    close(ready[0]);

    // A plain if and not an ASSERT: leaving the test here would skip releasing the child and
    // waiting for it. The ASSERT follows once the child is gone.
    if (childReady) {
        const auto second = SqliteStore::Open(dir.path(), std::chrono::milliseconds(50));
        EXPECT_EQ(second.store, nullptr);
        EXPECT_EQ(second.error,
                  "the save " + dir.DbPath() + " is in use by another running copy of Tumblet");
        // SQLite's own lock refuses outside readers too, not only our lock file.
        EXPECT_EQ(RawSql(dir.DbPath(), "SELECT count(*) FROM progress"), SQLITE_BUSY);
    }
    // Lets the child finish and close its store, which frees the save for the last part of the
    // test.
    close(release[1]);
    EXPECT_EQ(WaitExitCode(child), 0);
    ASSERT_TRUE(childReady);

    auto afterwards = OpenStore(dir.path());
    ASSERT_NE(afterwards, nullptr);
    EXPECT_EQ(afterwards->GetInt("owner"), 1);
}

TEST(SqliteStore, EveryReturnedWriteSurvivesSigkill) {
    TempDir dir;
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = Spawn([&] {
        close(progress[0]);
        auto opened = SqliteStore::Open(dir.path());
        if (!opened.store) return 2;
        // The bound ends the child by itself, with code 4, should the parent fail to kill it.
        for (int i = 0; i < 1000000; ++i) {
            opened.store->SetInt(NumberedKey(i), i);
            // Sent only after SetInt has returned, so each number in the pipe stands for a write
            // that the store has promised to keep.
            if (write(progress[1], &i, sizeof i) != sizeof i) return 3;
        }
        return 4;
    });
    ASSERT_GT(child, 0);
    close(progress[1]);

    std::random_device entropy;
    // A random moment between runs, so that over time the kill hits different points of a write.
    const int killAfter = std::uniform_int_distribution<int>(20, 300)(entropy);
    int last = -1, reported = 0;
    // Numbers start at 0, so with killAfter at 20 the loop reads 0 to 20 and stops with last at
    // 20. It also stops if the child ends early, which the later ASSERT_GE catches.
    while (reported < killAfter && ReadFull(progress[0], &reported, sizeof reported)) {
        EXPECT_EQ(reported, last + 1);
        last = reported;
    }
    kill(child, SIGKILL);
    // Writes that returned just before the kill were reported too; they must be on disk.
    while (ReadFull(progress[0], &reported, sizeof reported)) last = reported;
    close(progress[0]);
    // The expected code is 137 and shows that the kill ended the child, not a return of its own.
    EXPECT_EQ(WaitExitCode(child), 128 + SIGKILL);
    ASSERT_GE(last, killAfter) << "child stopped early";

    auto store = OpenStore(dir.path());
    ASSERT_NE(store, nullptr);
    // Goes up to the last number received. The child may have saved one more without getting to
    // report it, and that isn't checked. The default of -1 tells a lost write from the stored 0.
    for (int i = 0; i <= last; ++i) {
        ASSERT_EQ(store->GetInt(NumberedKey(i), -1), i) << "write " << i << " lost";
    }
}

// ---- a disk that refuses writes ----

// How the store finds out that the disk takes writes again.
enum class SpaceBack { TimedRetry, LaterWrite, Closing };

class RefusedWrites : public ::testing::TestWithParam<SpaceBack> {};

// A full disk is faked with a file size limit of 0 in a child, so the test process keeps its
// own: every write fails as it would on a full disk, and raising the limit frees the space.
TEST_P(RefusedWrites, StayPendingAndReachTheDiskOnceItTakesThem) {
    TempDir dir;
    const SpaceBack how = GetParam();
    const pid_t child = Spawn([&] {
        auto opened = SqliteStore::Open(dir.path());
        if (!opened.store) return 2;
        SqliteStore& store = *opened.store;
        std::vector<std::string> reports;
        store.SetErrorSink([&](const std::string& message) { reports.push_back(message); });
        // Committed while the disk still takes writes, so one value is known to be on disk before
        // the trouble starts.
        store.SetInt("CoinCount", 7);

        signal(SIGXFSZ, SIG_IGN);
        // The old limit is kept for later. Since just the soft limit is lowered, an ordinary
        // process is allowed to raise it again.
        rlimit normal{};
        getrlimit(RLIMIT_FSIZE, &normal);
        rlimit full = normal;
        full.rlim_cur = 0;
        if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 3;
        // What catching a creature writes.
        store.SetInt("Caught", 1);
        store.SetInt("Character1", 0);
        store.SetInt("Narration", 1);
        // Three separate writes must give three reports. Otherwise the exit code tells how many
        // came, capped at 9 to give 10 to 19, which stays clear of the codes used below.
        if (reports.size() != 3) return 10 + static_cast<int>(std::min<size_t>(reports.size(), 9));
        if (reports[1].find("\"Character1\"") == std::string::npos) return 4;
        if (reports[2].find(store.Path()) == std::string::npos) return 5;
        // The pending keys come back sorted, and Character1 is among them although its value is 0.
        const std::vector<std::string> caught = {"Caught", "Character1", "Narration"};
        if (store.PendingKeys() != caught || store.PendingReason().empty()) return 6;
        // The game plays on as if saved.
        if (store.GetInt("Caught") != 1 || !store.HasKey("Character1")) return 7;
        // Still full: a retry changes nothing and says nothing more.
        store.RetryPending();
        if (store.PendingKeys() != caught || reports.size() != 3) return 8;

        setrlimit(RLIMIT_FSIZE, &normal);
        switch (how) {
            case SpaceBack::TimedRetry:
                store.RetryPending();
                break;
            case SpaceBack::LaterWrite:
                // A new write must take the older pending ones along, so the store needs no
                // separate retry.
                store.SetInt("CoinCount", 9);
                break;
            case SpaceBack::Closing:
                // Returning destroys the store, and closing it has to write what is pending. The
                // checks below don't apply, as there is no store left to ask.
                return 0;
        }
        if (!store.PendingKeys().empty() || !store.PendingReason().empty()) return 9;
        // Getting the writes through is silent: no report is added to the three refusals.
        if (reports.size() != 3) return 20;
        // Gone without closing the store: only what was committed counts.
        _exit(0);
    });
    ASSERT_GT(child, 0);
    ASSERT_EQ(WaitExitCode(child), 0);

    auto store = OpenStore(dir.path());
    ASSERT_NE(store, nullptr);
    // The three refused values are there in each variant. CoinCount is 9 only where the later
    // write changed it from 7.
    EXPECT_EQ(store->All(), (Entries{{"Caught", 1},
                                     {"Character1", 0},
                                     {"CoinCount", how == SpaceBack::LaterWrite ? 9 : 7},
                                     {"Narration", 1}}));
}

std::string SpaceBackName(const ::testing::TestParamInfo<SpaceBack>& info) {
    const char* names[] = {"TimedRetry", "LaterWrite", "Closing"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(SpaceComesBack, RefusedWrites,
                         ::testing::Values(SpaceBack::TimedRetry, SpaceBack::LaterWrite,
                                           SpaceBack::Closing),
                         SpaceBackName);

TEST(SqliteStore, AValueStillRefusedAtClosingIsReportedAsLost) {
    TempDir dir;
    const pid_t child = Spawn([&] {
        // Declared outside the inner block because the second report comes while the store is
        // being destroyed, so the list has to outlive it.
        std::vector<std::string> reports;
        {
            auto opened = SqliteStore::Open(dir.path());
            if (!opened.store) return 2;
            opened.store->SetErrorSink(
                [&](const std::string& message) { reports.push_back(message); });
            signal(SIGXFSZ, SIG_IGN);
            rlimit full{};
            getrlimit(RLIMIT_FSIZE, &full);
            full.rlim_cur = 0;
            if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 3;
            opened.store->SetInt("Highscore", 40);
        }
        // One report when the write was refused and one at closing, when the value is given up.
        if (reports.size() != 2) return 4;
        return reports[1].find("lost Highscore") != std::string::npos ? 0 : 5;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitExitCode(child), 0);
}

// ---- the write-ahead log beside the save ----

enum class WalState { Healthy, Empty, BadMagic, BadHeaderChecksum, FrameOfAnotherLog, BadFrame };

// Offsets in SQLite's WAL format: a 32-byte header, then frames of a 24-byte header and a page.
void SpoilWal(std::string& wal, WalState state) {
    // XOR with 0x10 changes the byte whatever it held, whereas writing a fixed value might happen
    // to match the one already there.
    const auto flip = [&](size_t at) { wal[at] = static_cast<char>(wal[at] ^ 0x10); };
    switch (state) {
        case WalState::Healthy:
            break;
        case WalState::Empty:
            // An empty log has nothing to replay and isn't damaged, so it counts as sound in the
            // test.
            wal.clear();
            break;
        case WalState::BadMagic:
            // The last of the four bytes that mark the file as a log.
            flip(3);
            break;
        case WalState::BadHeaderChecksum:
            // Bytes 24 to 31 of the header hold its checksum, so the fields it covers stay correct
            // and just the sum is wrong.
            flip(25);
            break;
        case WalState::FrameOfAnotherLog:
            flip(32 + 8);  // the frame's salt
            break;
        case WalState::BadFrame:
            flip(32 + 24 + 100);  // a byte of its page
            break;
    }
}

class WalBeside : public ::testing::TestWithParam<WalState> {};

TEST_P(WalBeside, IsReplayedWhenSoundAndKeptAsideWhenNot) {
    TempDir dir;
    { ASSERT_NE(OpenStore(dir.path()), nullptr); }  // closed cleanly: all in progress.db
    // A run that dies leaves its writes in the -wal only.
    const pid_t child = Spawn([&] {
        // The _exit below is called inside the body, so the store's destructor doesn't run and the
        // log isn't folded into progress.db as it would be on closing.
        auto opened = SqliteStore::Open(dir.path());
        if (!opened.store) return 2;
        opened.store->SetInt("CoinCount", 250);
        _exit(0);
    });
    ASSERT_EQ(WaitExitCode(child), 0);
    std::string wal = ReadBytes(dir.DbPath() + "-wal");
    // Room for the header, one frame header and the smallest page of 512 bytes. The furthest byte
    // SpoilWal touches is at 156, so its offsets stay inside the string.
    ASSERT_GT(wal.size(), 32u + 24u + 512u);
    SpoilWal(wal, GetParam());
    WriteBytes(dir.DbPath() + "-wal", wal);

    auto opened = SqliteStore::Open(dir.path());
    ASSERT_NE(opened.store, nullptr) << opened.error;
    EXPECT_TRUE(opened.errors.empty());
    const bool sound = GetParam() == WalState::Healthy || GetParam() == WalState::Empty;
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // This name is given to a log that is put aside by itself, while the database next to it
        // stays in use.
        if (name.rfind("progress.db-wal.damaged-", 0) == 0) kept.push_back(entry.path());
    }
    if (sound) {
        EXPECT_TRUE(opened.warnings.empty());
        EXPECT_TRUE(kept.empty());
        // With the whole log the lost run's 250 comes back. With an empty one the key is absent,
        // so the default 0 is read.
        EXPECT_EQ(opened.store->GetInt("CoinCount"), GetParam() == WalState::Healthy ? 250 : 0);
        return;
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept.front()), wal);
    // One warning and no error: the database is sound, and just the writes in the log are missing.
    ASSERT_EQ(opened.warnings.size(), 1u);
    EXPECT_NE(opened.warnings.front().find(kept.front()), std::string::npos)
        << opened.warnings.front();
    // Nothing from the spoiled log may have been taken over, not even the write whose frame had
    // only its salt changed.
    EXPECT_FALSE(opened.store->HasKey("CoinCount"));
    opened.store->SetInt("CoinCount", 1);
    opened.store.reset();
    EXPECT_EQ(OpenStore(dir.path())->GetInt("CoinCount"), 1);
}

std::string WalStateName(const ::testing::TestParamInfo<WalState>& info) {
    // In the order of the enumerators, since the value is used as the index.
    const char* names[] = {"Healthy",           "Empty",   "BadMagic", "BadHeaderChecksum",
                           "FrameOfAnotherLog", "BadFrame"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(States, WalBeside,
                         ::testing::Values(WalState::Healthy, WalState::Empty, WalState::BadMagic,
                                           WalState::BadHeaderChecksum, WalState::FrameOfAnotherLog,
                                           WalState::BadFrame),
                         WalStateName);

// ---- where the save lives ----

class EnvGuard {
  public:
    explicit EnvGuard(const char* name) : name_(name) {
        // Copies the text, because the pointer from getenv may stop being valid when the variable
        // is set again.
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    // Puts back the old value, or unsets the variable if it was not there before. The optional
    // keeps unset apart from set but empty.
    ~EnvGuard() { Set(saved_ ? saved_->c_str() : nullptr); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    void Set(const char* value) const {
        if (value) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name has to live as long as the guard; the string literals
    // used here do.
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(SqliteStore, DefaultDirFollowsXdgThenHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // XDG_DATA_HOME counts only as an absolute path: a relative, empty or unset one falls back to
    // .local/share under the home folder. A slash at its end must not be doubled.
    const Case cases[] = {
        {"/data/xdg", "/home/ada", "/data/xdg/tumblet"},
        {"/data/xdg/", "/home/ada", "/data/xdg/tumblet"},
        {"relative/xdg", "/home/ada", "/home/ada/.local/share/tumblet"},
        {"", "/home/ada", "/home/ada/.local/share/tumblet"},
        {nullptr, "/home/ada", "/home/ada/.local/share/tumblet"},
    };
    // Both variables are restored when the test ends, so later tests in this process see the real
    // environment.
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(SqliteStore::DefaultDir(), c.expected);
    }
}

// The rehearsal is only worth its steps if SQLite takes every statement of them, and it leaves
// no file behind.
TEST(SqliteRehearsal, RunsEveryStatementInSeveralStepsThenStopsAndLeavesNoFile) {
    TempDir dir;
    const std::string path = dir.path() + "/scratch.db";
    {
        SqliteRehearsal rehearsal(path);
        // Starts at 1 because the loop counts the calls that return true, and the last call, which
        // returns false, is counted as a step too.
        int steps = 1;
        while (rehearsal.Step()) ++steps;
        EXPECT_GT(steps, 4);
        EXPECT_EQ(rehearsal.Refused(), 0);
        // Calling Step after the end must keep returning false and must not cause a refused
        // statement.
        EXPECT_FALSE(rehearsal.Step());
        EXPECT_EQ(rehearsal.Refused(), 0);
        EXPECT_TRUE(fs::exists(path));
    }
    // Checked after the rehearsal is destroyed. The whole folder must be empty, so side files that
    // SQLite made next to scratch.db count as well.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace core
