#include "server/store.hpp"

#include <ctime>
#include <string_view>

namespace server {
namespace {

// ---- schema ----

// The migrations in order; a database records the ones it has. {ID} and {BYTES} are the two
// words the dialects spell differently.
constexpr std::string_view kMigrations[] = {
    // 1: players, the job table, runs, the two boards.
    R"(CREATE TABLE players (
         id TEXT PRIMARY KEY,
         name TEXT NOT NULL,
         token_hash TEXT NOT NULL UNIQUE,
         created_at BIGINT NOT NULL);
       CREATE TABLE jobs (
         id {ID},
         replay_hash TEXT NOT NULL UNIQUE,
         player_id TEXT NOT NULL REFERENCES players(id),
         replay {BYTES} NOT NULL,
         state TEXT NOT NULL,
         claimed_by TEXT,
         lease_until BIGINT NOT NULL DEFAULT 0,
         run_id TEXT,
         score INTEGER,
         status INTEGER,
         reason TEXT,
         created_at BIGINT NOT NULL,
         finished_at BIGINT);
       CREATE INDEX jobs_pending ON jobs (state, id);
       CREATE TABLE runs (
         id TEXT PRIMARY KEY,
         job_id BIGINT NOT NULL UNIQUE REFERENCES jobs(id),
         player_id TEXT NOT NULL REFERENCES players(id),
         score INTEGER NOT NULL,
         caught INTEGER NOT NULL,
         frames BIGINT NOT NULL,
         verified_by TEXT NOT NULL,
         created_at BIGINT NOT NULL,
         day TEXT NOT NULL);
       CREATE INDEX runs_player ON runs (player_id);
       CREATE TABLE best_scores (
         player_id TEXT PRIMARY KEY REFERENCES players(id),
         score INTEGER NOT NULL,
         run_id TEXT NOT NULL,
         achieved_at BIGINT NOT NULL,
         day TEXT NOT NULL);
       CREATE INDEX best_scores_rank ON best_scores (score DESC, achieved_at, player_id);
       CREATE TABLE caught_creatures (
         player_id TEXT NOT NULL REFERENCES players(id),
         creature INTEGER NOT NULL,
         run_id TEXT NOT NULL,
         PRIMARY KEY (player_id, creature));
       CREATE TABLE creature_counts (
         player_id TEXT PRIMARY KEY REFERENCES players(id),
         count INTEGER NOT NULL,
         reached_at BIGINT NOT NULL,
         day TEXT NOT NULL);
       CREATE INDEX creature_counts_rank ON creature_counts (count DESC, reached_at, player_id);)",
    // 2: how many players hold each value of each board (0 score, 1 creatures), so a rank is a
    // sum over the values above it rather than a count over the players.
    R"(CREATE TABLE board_counts (
         board INTEGER NOT NULL,
         value BIGINT NOT NULL,
         players BIGINT NOT NULL,
         PRIMARY KEY (board, value));
       INSERT INTO board_counts (board, value, players)
         SELECT 0, score, COUNT(*) FROM best_scores GROUP BY score;
       INSERT INTO board_counts (board, value, players)
         SELECT 1, count, COUNT(*) FROM creature_counts GROUP BY count;)",
};

std::string ForDialect(std::string_view sql, Dialect dialect) {
    std::string out(sql);
    auto replace = [&out](std::string_view word, std::string_view with) {
        for (std::size_t at = out.find(word); at != std::string::npos; at = out.find(word, at)) {
            out.replace(at, word.size(), with);
            at += with.size();
        }
    };
    const bool pg = dialect == Dialect::kPostgres;
    replace("{ID}", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
    replace("{BYTES}", pg ? "BYTEA" : "BLOB");
    return out;
}

// Splits a migration into its statements (none of ours holds a semicolon inside).
std::vector<std::string> Statements(const std::string& sql) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at = sql.find(';'); at != std::string::npos; at = sql.find(';', start)) {
        std::string s = sql.substr(start, at - start);
        if (s.find_first_not_of(" \n\t") != std::string::npos) out.push_back(s);
        start = at + 1;
    }
    return out;
}

JobState StateFrom(const std::string& s) {
    if (s == "verified") return JobState::kVerified;
    if (s == "rejected") return JobState::kRejected;
    return JobState::kPending;
}

constexpr std::string_view kJobColumns =
    "id, player_id, state, replay, run_id, score, status, reason";

Job JobFrom(const Row& r) {
    Job job;
    job.id = r.Int(0);
    job.playerId = r.Text(1);
    job.state = StateFrom(r.Text(2));
    job.replay = r.Text(3);
    if (!r.IsNull(4)) job.runId = r.Text(4);
    if (!r.IsNull(5)) job.score = static_cast<int>(r.Int(5));
    if (!r.IsNull(6)) job.status = static_cast<int>(r.Int(6));
    if (!r.IsNull(7)) job.reason = r.Text(7);
    return job;
}

struct BoardSql {
    std::string_view table, value, time;
    // The run an entry was set by, to watch it: a best score has one, a count of creatures
    // (gathered over many runs) none.
    std::string_view run;
};
BoardSql SqlOf(Board board) {
    if (board == Board::kScore) return {"best_scores", "score", "achieved_at", "b.run_id"};
    return {"creature_counts", "count", "reached_at", "''"};
}

}  // namespace

int LatestSchemaVersion() {
    return static_cast<int>(std::size(kMigrations));
}

std::string UtcDate(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

Store::Store(std::unique_ptr<Db> db) : db_(std::move(db)) {
    Migrate();
}

void Store::Migrate() {
    Transaction tx(*db_);
    // Servers starting together on one PostgreSQL take turns here.
    if (db_->dialect() == Dialect::kPostgres) db_->Query("SELECT pg_advisory_xact_lock(7230001)");
    db_->Query(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
        "applied_at BIGINT NOT NULL)");
    Rows rows = db_->Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    const int have = static_cast<int>(rows.at(0).Int(0));
    if (have > LatestSchemaVersion()) {
        throw DbError("the database has schema version " + std::to_string(have) +
                      ", newer than this server's " + std::to_string(LatestSchemaVersion()));
    }
    for (int v = have + 1; v <= LatestSchemaVersion(); ++v) {
        for (const std::string& s : Statements(ForDialect(kMigrations[v - 1], db_->dialect()))) {
            db_->Query(s);
        }
        db_->Query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                   {std::int64_t{v}, static_cast<std::int64_t>(std::time(nullptr))});
    }
    tx.Commit();
}

int Store::SchemaVersion() {
    return static_cast<int>(
        db_->Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations").at(0).Int(0));
}

std::string Store::ForUpdate() const {
    return db_->dialect() == Dialect::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
}

// ---- players ----

void Store::CreatePlayer(const std::string& id, const std::string& name,
                         const std::string& tokenHash) {
    db_->Query("INSERT INTO players (id, name, token_hash, created_at) VALUES ($1, $2, $3, $4)",
               {id, name, tokenHash, static_cast<std::int64_t>(std::time(nullptr))});
}

std::optional<Player> Store::PlayerByTokenHash(const std::string& tokenHash) {
    Rows rows = db_->Query("SELECT id, name FROM players WHERE token_hash = $1", {tokenHash});
    if (rows.empty()) return std::nullopt;
    return Player{rows[0].Text(0), rows[0].Text(1)};
}

std::optional<Player> Store::PlayerById(const std::string& id) {
    Rows rows = db_->Query("SELECT id, name FROM players WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    return Player{rows[0].Text(0), rows[0].Text(1)};
}

// ---- the job table ----

std::optional<Job> Store::JobByReplayHash(const std::string& replayHash) {
    Rows rows = db_->Query(
        "SELECT " + std::string(kJobColumns) + " FROM jobs WHERE replay_hash = $1", {replayHash});
    if (rows.empty()) return std::nullopt;
    return JobFrom(rows[0]);
}

std::optional<Job> Store::JobById(std::int64_t id) {
    Rows rows = db_->Query("SELECT " + std::string(kJobColumns) + " FROM jobs WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    return JobFrom(rows[0]);
}

Job Store::Submit(const std::string& playerId, const std::string& replayHash,
                  const std::string& replay, std::int64_t now) {
    db_->Query(
        "INSERT INTO jobs (replay_hash, player_id, replay, state, created_at) "
        "VALUES ($1, $2, $3, 'pending', $4) ON CONFLICT (replay_hash) DO NOTHING",
        {replayHash, playerId, Blob{replay}, now});
    std::optional<Job> job = JobByReplayHash(replayHash);
    if (!job) throw DbError("a queued run vanished");
    return *job;
}

bool Store::Claim(std::int64_t jobId, const std::string& worker, std::int64_t now,
                  std::int64_t leaseSeconds) {
    Transaction tx(*db_);
    Rows rows = db_->Query(
        "UPDATE jobs SET claimed_by = $2, lease_until = $3 WHERE id = (SELECT id FROM jobs "
        "WHERE id = $1 AND state = 'pending' AND (claimed_by IS NULL OR lease_until < $4)" +
            ForUpdate() + ") RETURNING id",
        {jobId, worker, now + leaseSeconds, now});
    tx.Commit();
    return !rows.empty();
}

std::optional<Job> Store::ClaimAbandoned(const std::string& worker, std::int64_t now,
                                         std::int64_t leaseSeconds) {
    Transaction tx(*db_);
    Rows rows = db_->Query(
        "UPDATE jobs SET claimed_by = $1, lease_until = $2 WHERE id = (SELECT id FROM jobs "
        "WHERE state = 'pending' AND (claimed_by IS NULL OR lease_until < $3) ORDER BY id "
        "LIMIT 1" +
            ForUpdate() + ") RETURNING " + std::string(kJobColumns),
        {worker, now + leaseSeconds, now});
    tx.Commit();
    if (rows.empty()) return std::nullopt;
    return JobFrom(rows[0]);
}

bool Store::FinishVerified(std::int64_t jobId, const std::string& worker, const std::string& runId,
                           const RunResult& result, std::int64_t now) {
    const std::string day = UtcDate(now);
    Transaction tx(*db_);
    Rows job = db_->Query(
        "UPDATE jobs SET state = 'verified', run_id = $3, score = $4, status = 201, "
        "finished_at = $5 WHERE id = $1 AND state = 'pending' AND claimed_by = $2 "
        "RETURNING player_id",
        {jobId, worker, runId, std::int64_t{result.score}, now});
    if (job.empty()) return false;
    const std::string player = job[0].Text(0);
    db_->Query(
        "INSERT INTO runs (id, job_id, player_id, score, caught, frames, verified_by, created_at, "
        "day) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
        {runId, jobId, player, std::int64_t{result.score}, std::int64_t{result.caught},
         result.frames, worker, now, day});
    // Another server ranking this player's runs waits here, so the counts below see the
    // values they change (SQLite's write lock already holds every other writer off).
    if (db_->dialect() == Dialect::kPostgres) {
        db_->Query("SELECT id FROM players WHERE id = $1 FOR UPDATE", {player});
    }
    // A player's best stays until a higher score beats it; an equal one keeps the older date.
    Rows best = db_->Query("SELECT score FROM best_scores WHERE player_id = $1", {player});
    const std::optional<std::int64_t> before =
        best.empty() ? std::nullopt : std::optional(best[0].Int(0));
    if (!before || *before < result.score) {
        db_->Query(
            "INSERT INTO best_scores (player_id, score, run_id, achieved_at, day) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (player_id) DO UPDATE SET "
            "score = excluded.score, run_id = excluded.run_id, achieved_at = "
            "excluded.achieved_at, day = excluded.day",
            {player, std::int64_t{result.score}, runId, now, day});
        Move(Board::kScore, before, result.score);
    }
    if (result.caught >= 0) {
        Rows added = db_->Query(
            "INSERT INTO caught_creatures (player_id, creature, run_id) VALUES ($1, $2, $3) "
            "ON CONFLICT (player_id, creature) DO NOTHING RETURNING creature",
            {player, std::int64_t{result.caught}, runId});
        if (!added.empty()) {
            Rows counted = db_->Query(
                "INSERT INTO creature_counts (player_id, count, reached_at, day) "
                "VALUES ($1, 1, $2, $3) ON CONFLICT (player_id) DO UPDATE SET "
                "count = creature_counts.count + 1, reached_at = excluded.reached_at, "
                "day = excluded.day RETURNING count",
                {player, now, day});
            const std::int64_t count = counted.at(0).Int(0);
            Move(Board::kCreatures, count > 1 ? std::optional(count - 1) : std::nullopt, count);
        }
    }
    tx.Commit();
    return true;
}

void Store::Move(Board board, std::optional<std::int64_t> from, std::int64_t to) {
    const std::int64_t b = board == Board::kScore ? 0 : 1;
    // Values only rise, so the rows are always taken in ascending order: no two transactions
    // can wait on each other.
    if (from) {
        db_->Query("UPDATE board_counts SET players = players - 1 WHERE board = $1 AND value = $2",
                   {b, *from});
    }
    db_->Query(
        "INSERT INTO board_counts (board, value, players) VALUES ($1, $2, 1) "
        "ON CONFLICT (board, value) DO UPDATE SET players = board_counts.players + 1",
        {b, to});
}

bool Store::FinishRejected(std::int64_t jobId, const std::string& worker, int status,
                           const std::string& reason, std::int64_t now) {
    Rows rows = db_->Query(
        "UPDATE jobs SET state = 'rejected', status = $3, reason = $4, finished_at = $5 "
        "WHERE id = $1 AND state = 'pending' AND claimed_by = $2 RETURNING id",
        {jobId, worker, std::int64_t{status}, reason, now});
    return !rows.empty();
}

void Store::Release(std::int64_t jobId, const std::string& worker) {
    db_->Query("DELETE FROM jobs WHERE id = $1 AND state = 'pending' AND claimed_by = $2",
               {jobId, worker});
}

// ---- boards ----

std::vector<BoardEntry> Store::Top(Board board, int limit) {
    const BoardSql b = SqlOf(board);
    Rows rows = db_->Query("SELECT b.player_id, p.name, b." + std::string(b.value) + ", b.day, " +
                               std::string(b.run) + " FROM " + std::string(b.table) +
                               " b JOIN players p ON p.id = b.player_id ORDER BY b." +
                               std::string(b.value) + " DESC, b." + std::string(b.time) +
                               ", b.player_id LIMIT $1",
                           {std::int64_t{limit}});
    std::vector<BoardEntry> out;
    for (const Row& r : rows) {
        out.push_back({static_cast<int>(out.size()) + 1, r.Text(0), r.Text(1), r.Int(2), r.Text(3),
                       r.Text(4)});
    }
    return out;
}

std::optional<BoardEntry> Store::EntryOf(Board board, const std::string& playerId) {
    const BoardSql b = SqlOf(board);
    const std::string value(b.value), time(b.time), table(b.table);
    Rows rows = db_->Query("SELECT b." + value + ", b." + time + ", b.day, p.name, " +
                               std::string(b.run) + " FROM " + table +
                               " b JOIN players p ON p.id = b.player_id WHERE b.player_id = $1",
                           {playerId});
    if (rows.empty()) return std::nullopt;
    const std::int64_t v = rows[0].Int(0), t = rows[0].Int(1);
    // The players of higher values from their counts, then those ahead among equals.
    const std::int64_t boardNumber = board == Board::kScore ? 0 : 1;
    Rows ahead = db_->Query(
        "SELECT (SELECT COALESCE(SUM(players), 0) FROM board_counts WHERE board = $4 AND value > "
        "$1) + (SELECT COUNT(*) FROM " +
            table + " WHERE " + value + " = $1 AND (" + time + " < $2 OR (" + time +
            " = $2 AND player_id < $3)))",
        {v, t, playerId, boardNumber});
    return BoardEntry{static_cast<int>(ahead.at(0).Int(0)) + 1,
                      playerId,
                      rows[0].Text(3),
                      v,
                      rows[0].Text(2),
                      rows[0].Text(4)};
}

std::vector<BoardEntry> Store::Around(Board board, const std::string& playerId, int span) {
    std::optional<BoardEntry> me = EntryOf(board, playerId);
    if (!me) return {};
    const BoardSql b = SqlOf(board);
    const std::string value(b.value), time(b.time), table(b.table);
    const std::int64_t t =
        db_->Query("SELECT " + time + " FROM " + table + " WHERE player_id = $1", {playerId})
            .at(0)
            .Int(0);
    // The neighbours from the index on each side of the player (an OFFSET would walk the
    // board up to the player's place): the nearest first.
    struct Near {
        std::int64_t value, time;
        std::string player, name, day, run;
    };
    auto fetch = [&](const std::string& where, const std::string& order, bool sameValue) {
        std::vector<Near> out;
        const std::string limit = sameValue ? "$4" : "$2";
        const std::vector<Value> params =
            sameValue ? std::vector<Value>{me->value, t, playerId, std::int64_t{span}}
                      : std::vector<Value>{me->value, std::int64_t{span}};
        Rows rows =
            db_->Query("SELECT b." + value + ", b." + time + ", b.player_id, p.name, b.day, " +
                           std::string(b.run) + " FROM " + table +
                           " b JOIN players p ON p.id = b.player_id WHERE " + where + " ORDER BY " +
                           order + " LIMIT " + limit,
                       params);
        for (const Row& r : rows) {
            out.push_back({r.Int(0), r.Int(1), r.Text(2), r.Text(3), r.Text(4), r.Text(5)});
        }
        return out;
    };
    // Those of the same value are nearer than those of another.
    auto nearest = [span](std::vector<Near> same, const std::vector<Near>& other) {
        same.insert(same.end(), other.begin(), other.end());
        if (static_cast<int>(same.size()) > span) same.resize(span);
        return same;
    };
    const std::vector<Near> ahead =
        nearest(fetch("b." + value + " = $1 AND (b." + time + " < $2 OR (b." + time +
                          " = $2 AND b.player_id < $3))",
                      "b." + time + " DESC, b.player_id DESC", true),
                fetch("b." + value + " > $1",
                      "b." + value + " ASC, b." + time + " DESC, b.player_id DESC", false));
    const std::vector<Near> behind = nearest(
        fetch("b." + value + " = $1 AND (b." + time + " > $2 OR (b." + time +
                  " = $2 AND b.player_id > $3))",
              "b." + time + ", b.player_id", true),
        fetch("b." + value + " < $1", "b." + value + " DESC, b." + time + ", b.player_id", false));
    std::vector<BoardEntry> out;
    for (int i = static_cast<int>(ahead.size()) - 1; i >= 0; --i) {
        const Near& n = ahead[i];
        out.push_back({me->rank - 1 - i, n.player, n.name, n.value, n.day, n.run});
    }
    out.push_back(*me);
    for (std::size_t i = 0; i < behind.size(); ++i) {
        const Near& n = behind[i];
        out.push_back(
            {me->rank + 1 + static_cast<int>(i), n.player, n.name, n.value, n.day, n.run});
    }
    return out;
}

std::optional<std::string> Store::ReplayOfRun(const std::string& runId) {
    Rows rows = db_->Query(
        "SELECT j.replay FROM runs r JOIN jobs j ON j.id = r.job_id WHERE r.id = $1", {runId});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
}

}  // namespace server
