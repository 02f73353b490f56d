#pragma once

// Saved progress: a flat key -> value table. Values are 32-bit ints or UTF-8 texts.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/sqlite_connection.hpp"

namespace core {

class ProgressStore {
  public:
    virtual ~ProgressStore() = default;

    // ---- one action, one transaction ----
    // While one lives, writes are seen by reads at once and reach the disk together, in one
    // transaction, when the outermost ends (or at Commit): a kill leaves the action whole or
    // absent. One made while another lives joins it. An exception leaving its scope takes its
    // writes back, so a failing action is saved as absent.
    class Transaction {
      public:
        explicit Transaction(ProgressStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Ends it here rather than at the end of the scope; a joined one waits for the outer.
        void Commit();

      private:
        ProgressStore* store_;
        int exceptions_;
    };

    virtual bool HasKey(const std::string& key) const = 0;
    // A text stored under `key` gives `defaultValue`.
    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    // An int stored under `key` gives `defaultValue`.
    virtual std::string GetString(const std::string& key,
                                  const std::string& defaultValue = "") const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;

    // Every key with its value, sorted by key (for the headless dump and tests).
    using Value = std::variant<int, std::string>;
    virtual std::vector<std::pair<std::string, Value>> All() const = 0;

    // ---- writes that have not reached the disk yet ----
    // Their keys, sorted. Reads already give their values, so the game plays on as if saved.
    virtual std::vector<std::string> PendingKeys() const { return {}; }
    // Why they could not be saved, in a few words for the player; empty when none are pending.
    virtual std::string PendingReason() const { return {}; }
    // Tries once more to save them; does nothing (and touches no disk) when none are pending.
    virtual void RetryPending() {}
    // Whether anything waits for the disk: the keys above, or rows of other tables kept in the
    // same file (SqliteStore::Stage).
    virtual bool HasPending() const { return !PendingKeys().empty(); }

  protected:
    // Transaction's side: every Begin is matched by one End; `keep` is false when the action
    // failed and its writes are to be taken back.
    virtual void BeginTransaction() = 0;
    virtual void EndTransaction(bool keep) = 0;

    // What a transaction takes back: each key it changed, as it was before (empty: absent).
    template <typename Cached>
    struct Journal {
        int depth = 0;
        bool failed = false;
        std::map<std::string, std::optional<Cached>> before;
        template <typename Map>
        void Note(const Map& values, const std::string& key) {
            if (depth == 0 || before.count(key)) return;
            const auto it = values.find(key);
            before.emplace(key,
                           it == values.end() ? std::nullopt : std::optional<Cached>(it->second));
        }
        template <typename Map>
        void Restore(Map& values) {
            for (auto& [key, value] : before) {
                if (value)
                    values.insert_or_assign(key, std::move(*value));
                else
                    values.erase(key);
            }
            before.clear();
        }
    };
};

// Keeps everything in memory; for tests and runs that must not touch the disk.
class MemoryStore final : public ProgressStore {
  public:
    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key,
                          const std::string& defaultValue = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::vector<std::pair<std::string, Value>> All() const override;

  protected:
    void BeginTransaction() override;
    void EndTransaction(bool keep) override;

  private:
    std::map<std::string, Value> values_;
    Journal<Value> journal_;
};

// The save on disk: <dir>/progress.db, an SQLite file held exclusively while the game runs.
// Reads come from a cache loaded at open; every write is committed to disk before it returns.
// A write the disk refuses stays pending and is retried, together with every later write and by
// RetryPending, until it is on disk; the last try is made when the store closes.
class SqliteStore final : public ProgressStore {
  public:
    struct OpenResult {
        std::unique_ptr<SqliteStore> store;  // null when `error` is set
        std::string error;
        // Damage found and repaired on the way, one line each: `errors` when the player's
        // progress is no longer in the save (a damaged file, kept aside), `warnings` when
        // nothing was lost (a log SQLite could not replay, kept aside).
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    };

    // Opens or creates <dir>/progress.db, creating `dir` and its parents (mode 0700).
    // Waits up to `lockWait` for another running copy to let go of the save, and gives up that
    // wait at once when `giveUp` says so (a signal asked the game to stop).
    static OpenResult Open(const std::string& dir,
                           std::chrono::milliseconds lockWait = std::chrono::milliseconds(1000),
                           const std::function<bool()>& giveUp = {});
    // $XDG_DATA_HOME/tumblet if that is set and absolute, else $HOME/.local/share/tumblet.
    static std::string DefaultDir();

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Where problems are reported, one line each (default: stderr): a write the disk refused
    // (once per write; its value stays set and pending), a saved value read as the wrong type
    // (once per key). Nothing here throws.
    void SetErrorSink(std::function<void(const std::string&)> sink);
    std::string Path() const;
    // The open connection, for tables of their own kept in the same file (the leaderboards).
    SqliteConnection Connection() const;

    // A write to such a table, saved as the progress is: in the transaction of the action
    // around it (alone when there is none), and, while the disk refuses it, kept with the
    // pending values and tried again with them. `write` runs its statements on the connection
    // and returns SQLite's result code; it may run more than once, each failed try rolled back.
    // `saved` is called once it is on disk. `what` names it in a report.
    void StageWrite(std::string what, std::function<int(SqliteConnection)> write,
                    std::function<void()> saved = {});

    // Asked before each commit of the file; false fails that commit as a refused disk write
    // would, so a test can stop the saving at any one commit, as a kill there would.
    void SetCommitCheck(std::function<bool()> check);

    // A value someone edited to a type we can't read (a real, a blob, an int beyond 32 bits)
    // still counts for HasKey but gives the default on reads, is left out of All(), and is
    // never written back. Texts and keys come out as valid UTF-8 (bad bytes become U+FFFD).
    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key,
                          const std::string& defaultValue = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::vector<std::pair<std::string, Value>> All() const override;
    std::vector<std::string> PendingKeys() const override;
    std::string PendingReason() const override;
    void RetryPending() override;
    bool HasPending() const override;

  protected:
    void BeginTransaction() override;
    void EndTransaction(bool keep) override;

  private:
    struct Impl;
    explicit SqliteStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The kinds of statement that opening and writing a save run, one kind a step, on a scratch
// file at `path` that is removed again (with its log) when the rehearsal ends. Where code is
// compiled at its first call (the browser), a page that is waiting for its storage anyway runs
// steps until the save arrives, so the save opens with that code ready, its file and log
// handling included. Each step is short; Step is false once every one has run.
class SqliteRehearsal {
  public:
    explicit SqliteRehearsal(std::string path) : path_(std::move(path)) {}
    ~SqliteRehearsal();
    SqliteRehearsal(const SqliteRehearsal&) = delete;
    SqliteRehearsal& operator=(const SqliteRehearsal&) = delete;
    bool Step();
    // Statements SQLite refused so far: none, unless this build's SQLite lacks a feature the
    // save uses.
    int Refused() const { return refused_; }

  private:
    std::string path_;
    sqlite3* db_ = nullptr;
    size_t next_ = 0;
    int refused_ = 0;
};

}  // namespace core
