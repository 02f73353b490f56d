#pragma once

// A borrowed connection to the open save file, for the parts of the game that keep a table of
// their own beside the saved progress. The save is held exclusively while the game runs, so
// they must share its connection rather than open the file again.

struct sqlite3;

namespace core {

class SqliteStore;

class SqliteConnection {
  public:
    SqliteConnection() = default;
    explicit SqliteConnection(sqlite3* db, SqliteStore* store = nullptr) : db_(db), store_(store) {}
    sqlite3* get() const { return db_; }
    // The store that owns the connection, through which writes are saved with the progress
    // (SqliteStore::StageWrite); null for a connection of one's own.
    SqliteStore* store() const { return store_; }
    explicit operator bool() const { return db_ != nullptr; }

  private:
    sqlite3* db_ = nullptr;
    SqliteStore* store_ = nullptr;
};

}  // namespace core
