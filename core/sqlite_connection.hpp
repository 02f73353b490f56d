#pragma once

// A borrowed connection to the open save file, for the parts of the game that keep a table of
// their own beside the saved progress. The save is held exclusively while the game runs, so
// they must share its connection rather than open the file again.

struct sqlite3;

namespace core {

class SqliteConnection {
  public:
    SqliteConnection() = default;
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    sqlite3* get() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace core
