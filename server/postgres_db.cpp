/*
 * Runs the store's SQL on one PostgreSQL connection through libpqxx and turns the library's
 * exceptions into DbError. A query joins the transaction Begin opened, or runs on its own when
 * none is open. Statements that can be prepared are kept by their text for the connection's life.
 * Nothing here locks, so an instance must serve one thread at a time.
 */
#include <pqxx/pqxx>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/db.hpp"

namespace server {
namespace {

// PostgreSQL's type numbers for the columns read back as numbers or bytes.
constexpr pqxx::oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kBytea = 17;

// The bytes 0A FF become \x0aff, two digits a byte after the prefix.
std::string HexBytea(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "\\x";
    out.reserve(2 + bytes.size() * 2);
    // Unsigned, so that a byte of 0x80 or more does not shift to a negative index.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

class PostgresDb final : public Db {
  public:
    PostgresDb(const std::string& url, DbOptions options) {
        try {
            connection_ = std::make_unique<pqxx::connection>(url);
            if (options.readOnly) {
                // Outside a transaction block the SET holds for the whole session, with no commit
                // to wait for.
                pqxx::nontransaction once(*connection_);
                once.exec("SET default_transaction_read_only = on");
            }
        } catch (const std::exception& e) {
            throw DbError(std::string("cannot connect to PostgreSQL: ") + e.what());
        }
    }

    Dialect dialect() const override { return Dialect::kPostgres; }

    Rows Query(std::string_view sql, const std::vector<Value>& params = {}) override {
        // Every parameter goes as text (bytes as bytea's hex form), so the server types them.
        std::vector<std::string> storage;
        // Needed for correctness, not just speed: `pointers` holds addresses inside these strings,
        // and a reallocation would move short ones and leave those addresses dangling.
        storage.reserve(params.size());
        std::vector<const char*> pointers;
        for (const Value& v : params) {
            if (std::holds_alternative<std::nullptr_t>(v)) {
                // A null pointer is how NULL is sent; an empty string stays an empty text.
                pointers.push_back(nullptr);
                continue;
            }
            if (const auto* n = std::get_if<std::int64_t>(&v)) {
                storage.push_back(std::to_string(*n));
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                storage.push_back(*s);
            } else {
                storage.push_back(HexBytea(std::get<Blob>(v).bytes));
            }
            pointers.push_back(storage.back().c_str());
        }
        try {
            pqxx::result result;
            const std::string text(sql);
            const std::string name = Prepared(text);
            auto run = [&](pqxx::transaction_base& t) {
                auto params = pqxx::prepare::make_dynamic_params(pointers);
                return name.empty() ? t.exec_params(text, params) : t.exec_prepared(name, params);
            };
            // libpqxx allows one transaction object on a connection at a time, so an open one must
            // be used; the query then also sees its uncommitted writes.
            if (work_) {
                result = run(*work_);
            } else {
                pqxx::nontransaction once(*connection_);
                result = run(once);
            }
            Rows rows;
            for (const auto& r : result) {
                Row row;
                for (const auto& field : r) {
                    if (field.is_null()) {
                        row.values.emplace_back(nullptr);
                    } else if (field.type() == kInt8 || field.type() == kInt4 ||
                               field.type() == kInt2) {
                        // All three widths widen to 64 bits, so Row::Int finds a single integer
                        // type.
                        row.values.emplace_back(field.as<std::int64_t>());
                    } else if (field.type() == kBytea) {
                        row.values.emplace_back(Blob{pqxx::binarystring(field).str()});
                    } else {
                        // Other types arrive as text, among them the numeric that SUM gives over a
                        // bigint; Row::Int parses that when asked for a number.
                        row.values.emplace_back(field.as<std::string>());
                    }
                }
                rows.push_back(std::move(row));
            }
            return rows;
        } catch (const DbError&) {
            throw;
        } catch (const std::exception& e) {
            throw DbError(std::string("PostgreSQL: ") + e.what());
        }
    }

    void Begin() override {
        if (work_) throw DbError("a transaction is already open");
        try {
            work_ = std::make_unique<pqxx::work>(*connection_);
        } catch (const std::exception& e) {
            throw DbError(std::string("PostgreSQL: ") + e.what());
        }
    }
    void Commit() override {
        // Moved out first, so the connection holds no open transaction whether the commit succeeds
        // or throws. The Rollback that Transaction makes after a failed commit then finds nothing
        // to do.
        auto work = std::move(work_);
        if (!work) throw DbError("no transaction is open");
        try {
            work->commit();
        } catch (const std::exception& e) {
            throw DbError(std::string("PostgreSQL: ") + e.what());
        }
    }
    void Rollback() override {
        auto work = std::move(work_);
        if (work) work->abort();
    }

  private:
    // The name a statement is prepared under on this connection, so PostgreSQL parses and plans
    // it once rather than at every call (most of a board read's time otherwise); empty for what
    // cannot be prepared (the schema's statements).
    std::string Prepared(const std::string& text) {
        // The key is the exact text, so values belong in parameters: spliced in, each would
        // prepare another statement.
        if (auto it = prepared_.find(text); it != prepared_.end()) return it->second;
        const std::size_t start = text.find_first_not_of(" \n\t");
        const std::string_view head =
            start == std::string::npos ? std::string_view() : std::string_view(text).substr(start);
        bool preparable = false;
        for (std::string_view verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"}) {
            // The match is on upper case: a statement starting "select" still runs, but
            // unprepared.
            if (head.starts_with(verb)) preparable = true;
        }
        if (!preparable) return "";
        // Entries are never removed, so the size gives a fresh number each time: tumblet_0, then
        // tumblet_1.
        const std::string name = "tumblet_" + std::to_string(prepared_.size());
        connection_->prepare(name, text);
        // Remembered only after prepare returns, so a failed one is tried again at the next call.
        prepared_.emplace(text, name);
        return name;
    }

    std::unique_ptr<pqxx::connection> connection_;
    std::map<std::string, std::string> prepared_;
    // Set exactly while a transaction is open. Declared after the connection so that it is
    // destroyed before it.
    std::unique_ptr<pqxx::work> work_;
};

}  // namespace

std::unique_ptr<Db> OpenPostgresDb(const std::string& url, DbOptions options) {
    return std::make_unique<PostgresDb>(url, options);
}

}  // namespace server
