#pragma once

// One small face over the two databases the server runs on, so the store's logic and its SQL
// are written once. Parameters are always bound ($1, $2, ... in the text), never spliced in.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

// Bytes stored as they came (a replay), apart from text.
struct Blob {
    std::string bytes;
};

using Value = std::variant<std::nullptr_t, std::int64_t, std::string, Blob>;

struct Row {
    std::vector<Value> values;
    bool IsNull(std::size_t i) const {
        return std::holds_alternative<std::nullptr_t>(values.at(i));
    }
    std::int64_t Int(std::size_t i) const;
    const std::string& Text(std::size_t i) const;
};
using Rows = std::vector<Row>;

enum class Dialect { kSqlite, kPostgres };

// A failure of the database itself (lost connection, a full disk, a broken constraint).
class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Db {
  public:
    virtual ~Db() = default;
    virtual Dialect dialect() const = 0;
    virtual Rows Query(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // A write transaction: SQLite takes its write lock at once, so two writers never deadlock.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

struct DbOptions {
    // A connection for reads only: on SQLite it never queues behind the writers (WAL lets it
    // read the last commit while they write), and neither database lets it write.
    bool readOnly = false;
};

// Opens "sqlite:PATH", "sqlite::memory:" or "postgresql://...". Throws DbError with a reason.
std::unique_ptr<Db> OpenDb(const std::string& url, DbOptions options = {});

// Whether every connection to `url` is a database of its own (SQLite in memory).
bool PrivateToEachConnection(const std::string& url);

// Commits at Commit(), rolls back when left any other way.
class Transaction {
  public:
    explicit Transaction(Db& db) : db_(db) { db_.Begin(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

  private:
    Db& db_;
    bool done_ = false;
};

}  // namespace server
