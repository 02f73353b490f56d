#pragma once

// Saved progress: a flat key -> value table. Values are 32-bit ints or UTF-8 texts.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/sqlite_connection.hpp"

namespace core {

class ProgressStore {
  public:
    virtual ~ProgressStore() = default;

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

  private:
    std::map<std::string, Value> values_;
};

// The save on disk: <dir>/progress.db, an SQLite file held exclusively while the game runs.
// Reads come from a cache loaded at open; every write is committed to disk before it returns.
class SqliteStore final : public ProgressStore {
  public:
    struct OpenResult {
        std::unique_ptr<SqliteStore> store;  // null when `error` is set
        std::string error;
        std::vector<std::string> warnings;  // things repaired on the way (e.g. a damaged file)
    };

    // Opens or creates <dir>/progress.db, creating `dir` and its parents (mode 0700).
    // Waits up to `lockWait` for another running copy to let go of the save.
    static OpenResult Open(const std::string& dir,
                           std::chrono::milliseconds lockWait = std::chrono::milliseconds(1000));
    // $XDG_DATA_HOME/tumblet if that is set and absolute, else $HOME/.local/share/tumblet.
    static std::string DefaultDir();

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Where a failing write is reported, once per write (default: stderr). Writes never throw;
    // the in-memory value stays set even when the disk refused it.
    void SetErrorSink(std::function<void(const std::string&)> sink);
    std::string Path() const;
    // The open connection, for tables of their own kept in the same file (the leaderboards).
    SqliteConnection Connection() const;

    // A value someone edited to a type we can't read (a real, a blob, an int beyond 32 bits)
    // still counts for HasKey but gives the default on reads and is left out of All().
    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key,
                          const std::string& defaultValue = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::vector<std::pair<std::string, Value>> All() const override;

  private:
    struct Impl;
    explicit SqliteStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace core
