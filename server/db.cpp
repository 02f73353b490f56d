/*
 * Opens the database a URL names by its prefix, reads a row's values as integers or text, and
 * rolls back a transaction left uncommitted.
 */
#include "server/db.hpp"

namespace server {

std::unique_ptr<Db> OpenSqliteDb(const std::string& path, DbOptions options);
std::unique_ptr<Db> OpenPostgresDb(const std::string& url, DbOptions options);

std::int64_t Row::Int(std::size_t i) const {
    const Value& v = values.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    // Text that starts with no number, or one past 64 bits, makes stoll throw and ends in the
    // DbError below.
    if (const auto* s = std::get_if<std::string>(&v)) {
        try {
            return std::stoll(*s);
        } catch (const std::exception&) {
        }
    }
    throw DbError("column " + std::to_string(i) + " is not an integer");
}

// The reference points into this row and is good only while the row is.
const std::string& Row::Text(std::size_t i) const {
    const Value& v = values.at(i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<Blob>(&v)) return b->bytes;
    throw DbError("column " + std::to_string(i) + " is not a text");
}

std::unique_ptr<Db> OpenDb(const std::string& url, DbOptions options) {
    // Dropping seven characters turns "sqlite::memory:" into ":memory:".
    if (url.starts_with("sqlite:")) return OpenSqliteDb(url.substr(7), options);
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return OpenPostgresDb(url, options);
    }
    throw DbError("a database is sqlite:PATH or postgresql://..., not \"" + url + "\"");
}

bool PrivateToEachConnection(const std::string& url) {
    return url == "sqlite::memory:" || url == "sqlite:";
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.Rollback();
    } catch (const std::exception&) {
        // The connection is gone; the database drops the transaction itself.
    }
}

void Transaction::Commit() {
    db_.Commit();
    // Set only once the commit returns: if it throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace server
