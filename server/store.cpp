/*
 * Keeps players, submitted replays, verified runs and two leaderboards in SQL that runs on both
 * SQLite and PostgreSQL. A replay enters as a pending job, a worker holds it under a lease, and
 * the job ends as verified, rejected or deleted. Verifying writes the run, the player's board rows
 * and, through Move, the counts in one transaction, because Find computes ranks from those counts
 * and they must agree with the board rows. EntryOf and Around build on Find, while Top reads the
 * board directly. The constructor brings the schema up to date or checks its version before other
 * calls use the tables.
 */
#include "server/store.hpp"

#include <algorithm>
#include <ctime>
#include <limits>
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
    // 3: the same counts by blocks of 256 values, and among equal values by blocks of 65,536
    // seconds, so a rank sums a bounded number of rows however many players and values the
    // board holds; and the run that last added a creature, to watch it from that board.
    R"(CREATE TABLE board_blocks (
         board INTEGER NOT NULL,
         block BIGINT NOT NULL,
         players BIGINT NOT NULL,
         PRIMARY KEY (board, block));
       INSERT INTO board_blocks (board, block, players)
         SELECT board, {VALUE_BLOCK(value)}, SUM(players) FROM board_counts
         GROUP BY board, {VALUE_BLOCK(value)};
       CREATE TABLE board_ties (
         board INTEGER NOT NULL,
         value BIGINT NOT NULL,
         block BIGINT NOT NULL,
         players BIGINT NOT NULL,
         PRIMARY KEY (board, value, block));
       INSERT INTO board_ties (board, value, block, players)
         SELECT 0, score, {TIME_BLOCK(achieved_at)}, COUNT(*) FROM best_scores
         GROUP BY score, {TIME_BLOCK(achieved_at)};
       INSERT INTO board_ties (board, value, block, players)
         SELECT 1, count, {TIME_BLOCK(reached_at)}, COUNT(*) FROM creature_counts
         GROUP BY count, {TIME_BLOCK(reached_at)};
       ALTER TABLE creature_counts ADD COLUMN run_id TEXT;
       UPDATE creature_counts SET run_id = (SELECT c.run_id FROM caught_creatures c
         JOIN runs r ON r.id = c.run_id WHERE c.player_id = creature_counts.player_id
         ORDER BY r.created_at DESC, r.id DESC LIMIT 1);)",
};

// Values and times fall in blocks of these sizes; a negative one (none is) in block -1.
constexpr std::int64_t kValueBlock = 256, kTimeBlock = 65536;

// The blocks in SQL, as ValueBlock and TimeBlock reckon them.
std::string BlockSql(std::string_view column, std::int64_t size) {
    // Integer division rounds toward zero, so without the CASE a value of -5 would fall in block 0
    // among the real ones. With size 256, 600 gives block 2.
    const std::string c(column);
    return "(CASE WHEN " + c + " < 0 THEN -1 ELSE " + c + " / " + std::to_string(size) + " END)";
}

std::string ForDialect(std::string_view sql, Dialect dialect) {
    std::string out(sql);
    auto replace = [&out](std::string_view word, std::string_view with) {
        for (std::size_t at = out.find(word); at != std::string::npos; at = out.find(word, at)) {
            out.replace(at, word.size(), with);
            // Steps past the inserted text, so a replacement is not itself searched for the word.
            at += with.size();
        }
    };
    const bool pg = dialect == Dialect::kPostgres;
    replace("{ID}", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
    replace("{BYTES}", pg ? "BYTEA" : "BLOB");
    // The placeholder carries the column's name. A migration that uses one with another column
    // needs that name added here, or the braces reach the database as they stand.
    for (std::string_view column : {"value", "achieved_at", "reached_at"}) {
        replace("{VALUE_BLOCK(" + std::string(column) + ")}", BlockSql(column, kValueBlock));
        replace("{TIME_BLOCK(" + std::string(column) + ")}", BlockSql(column, kTimeBlock));
    }
    return out;
}

// Splits a migration into its statements (none of ours holds a semicolon inside).
std::vector<std::string> Statements(const std::string& sql) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The database layer runs one statement per call, hence the split. Text after the last
    // semicolon is dropped, so a migration has to end its last statement with one.
    for (std::size_t at = sql.find(';'); at != std::string::npos; at = sql.find(';', start)) {
        std::string s = sql.substr(start, at - start);
        if (s.find_first_not_of(" \n\t") != std::string::npos) out.push_back(s);
        start = at + 1;
    }
    return out;
}

// Text other than the two final states reads as pending, the state a job is inserted with.
JobState StateFrom(const std::string& s) {
    if (s == "verified") return JobState::kVerified;
    if (s == "rejected") return JobState::kRejected;
    return JobState::kPending;
}

// JobFrom reads these by position, so a change of order or a new column has to be made in both
// places.
constexpr std::string_view kJobColumns =
    "id, player_id, state, replay, run_id, score, status, reason";

Job JobFrom(const Row& r) {
    Job job;
    job.id = r.Int(0);
    job.playerId = r.Text(1);
    job.state = StateFrom(r.Text(2));
    job.replay = r.Text(3);
    // These four stay NULL while the job is pending. A verified job still has no reason, and a
    // rejected one has no run and no score, so the matching fields keep their defaults.
    if (!r.IsNull(4)) job.runId = r.Text(4);
    if (!r.IsNull(5)) job.score = static_cast<int>(r.Int(5));
    if (!r.IsNull(6)) job.status = static_cast<int>(r.Int(6));
    if (!r.IsNull(7)) job.reason = r.Text(7);
    return job;
}

// The names that differ between the boards. They are spliced into the SQL text, since a parameter
// cannot stand for a table or column. `run` is written with the alias b, so a query that uses it
// must call the board's table b.
struct BoardSql {
    std::string_view table, value, time;
    // The run to watch an entry by.
    std::string_view run;
    std::int64_t number;  // the board's number in board_counts and the like
};
// The numbers 0 and 1 are the ones the migrations wrote into the count tables, so they cannot
// change for a database that already exists.
BoardSql SqlOf(Board board) {
    if (board == Board::kScore) return {"best_scores", "score", "achieved_at", "b.run_id", 0};
    // The run_id column was added to creature_counts by a later migration and may be NULL, which
    // is read as an empty string.
    return {"creature_counts", "count", "reached_at", "COALESCE(b.run_id, '')", 1};
}

}  // namespace

int LatestSchemaVersion() {
    // Version v is entry v - 1 of the list, so new migrations go at the end. A change to an entry
    // already applied would not reach the databases that have recorded it.
    return static_cast<int>(std::size(kMigrations));
}

// Gives the day in UTC whatever the server's time zone: 86400 is "1970-01-02". gmtime_r fills the
// caller's own struct, so threads do not share a buffer.
std::string UtcDate(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

Store::Store(std::unique_ptr<Db> db, StoreOptions options) : db_(std::move(db)) {
    // An upTo of 2 stops after the second migration, one past the end is cut to the latest, and 0
    // or less means the latest. A store stopped below version 3 lacks the block tables that Move
    // and Find use. Without migrate, an older schema is refused as well as a newer one.
    if (options.migrate) {
        Migrate(options.upTo > 0 ? std::min(options.upTo, LatestSchemaVersion())
                                 : LatestSchemaVersion());
    } else if (const int have = SchemaVersion(); have != LatestSchemaVersion()) {
        throw DbError("the database has schema version " + std::to_string(have) +
                      ", not this server's " + std::to_string(LatestSchemaVersion()));
    }
}

// Values 0 to 255 are block 0, and 256 opens block 1. It must agree with BlockSql: the migrations
// and RecountBoards fill the tables by that one, while Move and Find look rows up by this one.
std::int64_t Store::ValueBlock(std::int64_t value) {
    return value < 0 ? -1 : value / kValueBlock;
}

// Seconds 0 to 65535 are block 0, so a block spans a little over 18 hours. The same agreement with
// BlockSql holds as for values.
std::int64_t Store::TimeBlock(std::int64_t time) {
    return time < 0 ? -1 : time / kTimeBlock;
}

void Store::Migrate(int upTo) {
    // The schema changes and the rows that record them share one transaction, so a version is not
    // recorded without its tables.
    Transaction tx(*db_);
    // Servers starting together on one PostgreSQL take turns here.
    if (db_->dialect() == Dialect::kPostgres) db_->Query("SELECT pg_advisory_xact_lock(7230001)");
    db_->Query(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
        "applied_at BIGINT NOT NULL)");
    // Read once the lock is held, so a server that had to wait sees the versions the other one
    // recorded and does not apply them twice. A new database has no rows and counts as 0.
    Rows rows = db_->Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    const int have = static_cast<int>(rows.at(0).Int(0));
    // Compared with the latest version, not with upTo: a database between the two is accepted, and
    // the loop below then has nothing to do. There is no way back to a lower version.
    if (have > LatestSchemaVersion()) {
        throw DbError("the database has schema version " + std::to_string(have) +
                      ", newer than this server's " + std::to_string(LatestSchemaVersion()));
    }
    // A database at version 1 going to 3 runs entries 1 and 2 of the list, which are migrations 2
    // and 3.
    for (int v = have + 1; v <= upTo; ++v) {
        for (const std::string& s : Statements(ForDialect(kMigrations[v - 1], db_->dialect()))) {
            db_->Query(s);
        }
        db_->Query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                   {std::int64_t{v}, static_cast<std::int64_t>(std::time(nullptr))});
    }
    tx.Commit();
}

// Gives 0 when the table is there but empty. Without the table the query itself fails, which is
// what a store opened without migrating meets on a blank database.
int Store::SchemaVersion() {
    return static_cast<int>(
        db_->Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations").at(0).Int(0));
}

// Ends the subquery that picks a job to claim. On PostgreSQL it locks the row and passes over one
// that another worker is claiming at that moment, rather than waiting for it. SQLite has no such
// clause and lets one writer in at a time anyway.
std::string Store::ForUpdate() const {
    return db_->dialect() == Dialect::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
}

// ---- players ----

void Store::CreatePlayer(const std::string& id, const std::string& name,
                         const std::string& tokenHash) {
    // An id or token hash that is already taken breaks a uniqueness constraint, so the query
    // throws and no player is added.
    db_->Query("INSERT INTO players (id, name, token_hash, created_at) VALUES ($1, $2, $3, $4)",
               {id, name, tokenHash, static_cast<std::int64_t>(std::time(nullptr))});
}

std::optional<Player> Store::PlayerByTokenHash(const std::string& tokenHash) {
    // The hash is unique in the table, so there is one row at the most.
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
    // A replay has one job whoever sent it, so the job found may belong to another player than the
    // one now asking.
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
    // Sending the same replay again is no error: the insert does nothing, and the read below
    // returns the first job with its owner and whatever state it has reached. A job added here has
    // no holder and waits for Claim or ClaimAbandoned.
    db_->Query(
        "INSERT INTO jobs (replay_hash, player_id, replay, state, created_at) "
        "VALUES ($1, $2, $3, 'pending', $4) ON CONFLICT (replay_hash) DO NOTHING",
        {replayHash, playerId, Blob{replay}, now});
    std::optional<Job> job = JobByReplayHash(replayHash);
    // The insert and the read are separate statements, so a Release of the same job between them
    // would leave nothing to find.
    if (!job) throw DbError("a queued run vanished");
    return *job;
}

std::optional<Job> Store::SubmitClaimed(const std::string& playerId, const std::string& replayHash,
                                        const std::string& replay, std::int64_t now,
                                        const std::string& worker, std::int64_t leaseSeconds) {
    // The job is born with its holder and lease, so ClaimAbandoned has no moment to hand it to
    // another worker. RETURNING gives a row only for a real insert: nothing comes back when the
    // replay already has a job, and that job is left as it was.
    Rows rows = db_->Query(
        "INSERT INTO jobs (replay_hash, player_id, replay, state, created_at, claimed_by, "
        "lease_until) VALUES ($1, $2, $3, 'pending', $4, $5, $6) ON CONFLICT (replay_hash) DO "
        "NOTHING RETURNING " +
            std::string(kJobColumns),
        {replayHash, playerId, Blob{replay}, now, worker, now + leaseSeconds});
    if (rows.empty()) return std::nullopt;
    return JobFrom(rows[0]);
}

bool Store::Claim(std::int64_t jobId, const std::string& worker, std::int64_t now,
                  std::int64_t leaseSeconds) {
    Transaction tx(*db_);
    // Takes a pending job that has no holder or whose lease has run out. A lease until 100 still
    // holds at 100 and is free from 101. This does not renew: the holder too is refused until its
    // own lease is over. No row means the job is held, finished, gone or, on PostgreSQL, being
    // claimed by another.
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
    // Takes the lowest free id, so older jobs go first, by the same lease test as Claim. Jobs that
    // had no holder yet count too, not just those whose worker stopped.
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
    // This update is the gate for everything below. It matches while the job is pending and held
    // by this worker, and it ends that state, so a run is counted once. The lease's end is not
    // tested: a slow worker may still finish if nobody else has claimed the job since.
    Rows job = db_->Query(
        "UPDATE jobs SET state = 'verified', run_id = $3, score = $4, status = 201, "
        "finished_at = $5 WHERE id = $1 AND state = 'pending' AND claimed_by = $2 "
        "RETURNING player_id",
        {jobId, worker, runId, std::int64_t{result.score}, now});
    // The update matched nothing, so there is no change to commit.
    if (job.empty()) return false;
    const std::string player = job[0].Text(0);
    // Another server ranking this player's runs waits here, so the counts below see the
    // values they change (SQLite's write lock already holds every other writer off). It comes
    // before the run's row, whose reference to the player share-locks the player's row: two
    // transactions holding that share and each waiting to lock the row would deadlock.
    if (db_->dialect() == Dialect::kPostgres) {
        db_->Query("SELECT id FROM players WHERE id = $1 FOR UPDATE", {player});
    }
    db_->Query(
        "INSERT INTO runs (id, job_id, player_id, score, caught, frames, verified_by, created_at, "
        "day) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
        {runId, jobId, player, std::int64_t{result.score}, std::int64_t{result.caught},
         result.frames, worker, now, day});
    // A player's best stays until a higher score beats it; an equal one keeps the older date.
    Rows best =
        db_->Query("SELECT score, achieved_at FROM best_scores WHERE player_id = $1", {player});
    // The old place is read before the row is overwritten, because Move has to take the player out
    // of exactly the counts that place was entered in.
    const std::optional<Place> before =
        best.empty() ? std::nullopt : std::optional(Place{best[0].Int(0), best[0].Int(1)});
    if (!before || before->value < result.score) {
        db_->Query(
            "INSERT INTO best_scores (player_id, score, run_id, achieved_at, day) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (player_id) DO UPDATE SET "
            "score = excluded.score, run_id = excluded.run_id, achieved_at = "
            "excluded.achieved_at, day = excluded.day",
            {player, std::int64_t{result.score}, runId, now, day});
        // With a best of 500 and a new score of 620, the player leaves the counts at 500 and its
        // old time and enters them at 620 and now. On a first run there is no old place and the
        // player is just added.
        Move(Board::kScore, before, {result.score, now});
    }
    // A negative number means no creature came with the run; 0 is a creature like the others.
    if (result.caught >= 0) {
        Rows added = db_->Query(
            "INSERT INTO caught_creatures (player_id, creature, run_id) VALUES ($1, $2, $3) "
            "ON CONFLICT (player_id, creature) DO NOTHING RETURNING creature",
            {player, std::int64_t{result.caught}, runId});
        // A row comes back only when this creature is new to the player. A repeat changes neither
        // the count nor the time it was reached, so it does not cost the player a place among
        // equals.
        if (!added.empty()) {
            Rows had = db_->Query(
                "SELECT count, reached_at FROM creature_counts WHERE player_id = $1", {player});
            const std::optional<Place> from =
                had.empty() ? std::nullopt : std::optional(Place{had[0].Int(0), had[0].Int(1)});
            // The fifth creature turns a count of 4 into 5 with this run's time, and a first one
            // starts at 1. The place given to Move below has to hold these same numbers.
            db_->Query(
                "INSERT INTO creature_counts (player_id, count, reached_at, day, run_id) "
                "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (player_id) DO UPDATE SET "
                "count = excluded.count, reached_at = excluded.reached_at, day = excluded.day, "
                "run_id = excluded.run_id",
                {player, from ? from->value + 1 : 1, now, day, runId});
            Move(Board::kCreatures, from, {from ? from->value + 1 : 1, now});
        }
    }
    tx.Commit();
    return true;
}

// Takes a player out of the counts at the old place and adds it at the new one, for the caller's
// transaction to commit along with the board's row. From 500 to 620, value block 1 loses one and
// block 2 gains one, and the same is done for the exact values and for their blocks of time. A row
// may drop to zero players and stay, which adds nothing to a sum.
void Store::Move(Board board, std::optional<Place> from, Place to) {
    const std::int64_t b = SqlOf(board).number;
    auto add = [this, b](std::string_view table, std::string_view key, std::int64_t players,
                         const std::vector<Value>& keys) {
        // $1 is the board and $2 the change, used both for a new row and for adding to an old one.
        // The key values follow from $3 on, in the order of the columns named in `key`.
        std::vector<Value> params = {b, players};
        params.insert(params.end(), keys.begin(), keys.end());
        const std::string t(table), k(key);
        const std::string marks = keys.size() == 1 ? "$3" : "$3, $4";
        db_->Query("INSERT INTO " + t + " (board, " + k + ", players) VALUES ($1, " + marks +
                       ", $2) ON CONFLICT (board, " + k + ") DO UPDATE SET players = " + t +
                       ".players + $2",
                   params);
    };
    // Values only rise, and each transaction takes these rows table by table in ascending order
    // (the score board's before the creatures'), so no two can wait on each other.
    const std::int64_t toBlock = ValueBlock(to.value);
    // Within one block the loss and the gain would cancel out, so from 500 to 510 this table is
    // left alone and its row is not locked.
    if (!from || ValueBlock(from->value) != toBlock) {
        if (from) add("board_blocks", "block", -1, {ValueBlock(from->value)});
        add("board_blocks", "block", 1, {toBlock});
    }
    if (from) add("board_counts", "value", -1, {from->value});
    add("board_counts", "value", 1, {to.value});
    if (from) add("board_ties", "value, block", -1, {from->value, TimeBlock(from->time)});
    add("board_ties", "value, block", 1, {to.value, TimeBlock(to.time)});
}

bool Store::FinishRejected(std::int64_t jobId, const std::string& worker, int status,
                           const std::string& reason, std::int64_t now) {
    // The same gate as in FinishVerified: pending and held by this worker, or nothing changes and
    // the answer is false. The row stays, so the same replay sent again meets this verdict instead
    // of being queued anew.
    Rows rows = db_->Query(
        "UPDATE jobs SET state = 'rejected', status = $3, reason = $4, finished_at = $5 "
        "WHERE id = $1 AND state = 'pending' AND claimed_by = $2 RETURNING id",
        {jobId, worker, std::int64_t{status}, reason, now});
    return !rows.empty();
}

void Store::Release(std::int64_t jobId, const std::string& worker) {
    // Deletes the job rather than clearing its holder, which frees the replay's hash so that it
    // can be submitted again as a new job. A job that is finished or held by another worker is
    // left alone, without an error.
    db_->Query("DELETE FROM jobs WHERE id = $1 AND state = 'pending' AND claimed_by = $2",
               {jobId, worker});
}

// ---- boards ----

std::vector<BoardEntry> Store::Top(Board board, int limit) {
    const BoardSql b = SqlOf(board);
    // Higher values first, then the earlier time, then the player id. Find and Around must use
    // this same order, or their ranks would not match the ones given here. The id makes it a total
    // order, so two players do not share a rank.
    Rows rows = db_->Query("SELECT b.player_id, p.name, b." + std::string(b.value) + ", b.day, " +
                               std::string(b.run) + " FROM " + std::string(b.table) +
                               " b JOIN players p ON p.id = b.player_id ORDER BY b." +
                               std::string(b.value) + " DESC, b." + std::string(b.time) +
                               ", b.player_id LIMIT $1",
                           {std::int64_t{limit}});
    std::vector<BoardEntry> out;
    for (const Row& r : rows) {
        // The rank is the row's position, counted from 1 before the entry is added.
        out.push_back({static_cast<int>(out.size()) + 1, r.Text(0), r.Text(1), r.Int(2), r.Text(3),
                       r.Text(4)});
    }
    return out;
}

// Looks up the player's row and works out its rank. The time goes back beside the entry because
// Around needs it to find the neighbours; an empty result means the player is not on this board.
std::optional<Store::Found> Store::Find(Board board, const std::string& playerId) {
    const BoardSql b = SqlOf(board);
    const std::string value(b.value), time(b.time), table(b.table);
    Rows rows = db_->Query("SELECT b." + value + ", b." + time + ", b.day, p.name, " +
                               std::string(b.run) + " FROM " + table +
                               " b JOIN players p ON p.id = b.player_id WHERE b.player_id = $1",
                           {playerId});
    if (rows.empty()) return std::nullopt;
    const std::int64_t v = rows[0].Int(0), t = rows[0].Int(1);
    const std::int64_t valueBlock = ValueBlock(v), timeBlock = TimeBlock(t);
    // Those ahead: the blocks of higher values, the higher values in this one's block, the
    // earlier blocks of time among equals, and the equals ahead in this one's block of time
    // (from the board's index). Every part is a bounded range of rows.
    Rows ahead = db_->Query(
        "SELECT (SELECT COALESCE(SUM(players), 0) FROM board_blocks WHERE board = $1 AND block > "
        "$2) + (SELECT COALESCE(SUM(players), 0) FROM board_counts WHERE board = $1 AND value > "
        "$3 AND value < $4) + (SELECT COALESCE(SUM(players), 0) FROM board_ties WHERE board = $1 "
        "AND value = $3 AND block < $5) + (SELECT COUNT(*) FROM " +
            table + " WHERE " + value + " = $3 AND " + time + " >= $6 AND (" + time +
            ", player_id) < ($7, $8))",
        {b.number, valueBlock, v, (valueBlock + 1) * kValueBlock, timeBlock,
         timeBlock < 0 ? std::numeric_limits<std::int64_t>::min() : timeBlock * kTimeBlock, t,
         playerId});
    // One more than the players ahead, so the leader is 1.
    return Found{{static_cast<int>(ahead.at(0).Int(0)) + 1, playerId, rows[0].Text(3), v,
                  rows[0].Text(2), rows[0].Text(4)},
                 t};
}

std::optional<BoardEntry> Store::EntryOf(Board board, const std::string& playerId) {
    std::optional<Found> found = Find(board, playerId);
    if (!found) return std::nullopt;
    return found->entry;
}

// Gives up to `span` players on each side of this one, in board order with the player between
// them. At rank 10 with a span of 2 that is ranks 8 to 12, and fewer near either end. A player who
// is not on the board gets an empty list.
std::vector<BoardEntry> Store::Around(Board board, const std::string& playerId, int span) {
    std::optional<Found> found = Find(board, playerId);
    if (!found) return {};
    const BoardEntry* me = &found->entry;
    const BoardSql b = SqlOf(board);
    const std::string value(b.value), time(b.time), table(b.table);
    const std::int64_t t = found->time;
    // The neighbours from the index on each side of the player (an OFFSET would walk the
    // board up to the player's place): the nearest first. Equals are compared as rows of (time,
    // player), which both databases seek in the index; spelled out with OR, PostgreSQL scans
    // every equal from one end instead.
    struct Near {
        // A neighbour as read, still without a rank: that follows later from its distance to the
        // player.
        std::int64_t value, time;
        std::string player, name, day, run;
    };
    auto fetch = [&](const std::string& where, const std::string& order, bool sameValue) {
        std::vector<Near> out;
        // A query among equals also needs the player's time and id, which moves the limit to $4.
        // The other kind names just the value, so its limit is $2.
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
    // Those of the same value are nearer than those of another, which are read only when the
    // equals are too few.
    auto nearest = [span](std::vector<Near> same, auto&& other) {
        // `other` is a function so that its query runs only if needed.
        if (static_cast<int>(same.size()) < span) {
            const std::vector<Near> more = other();
            same.insert(same.end(), more.begin(), more.end());
        }
        // Both reads may bring up to `span` rows: with a span of 3, two equals and three others
        // make five, and the three nearest are kept.
        if (static_cast<int>(same.size()) > span) same.resize(span);
        return same;
    };
    // Read outward from the player, so the board's order is reversed: the latest of the earlier
    // equals first, then the lowest of the higher values and, within it, the latest time.
    const std::vector<Near> ahead = nearest(
        fetch("b." + value + " = $1 AND (b." + time + ", b.player_id) < ($2, $3)",
              "b." + time + " DESC, b.player_id DESC", true),
        [&] {
            return fetch("b." + value + " > $1",
                         "b." + value + " ASC, b." + time + " DESC, b.player_id DESC", false);
        });
    // The mirror of the above. Going down the board is already its own order, so these rows need
    // no turning round.
    const std::vector<Near> behind =
        nearest(fetch("b." + value + " = $1 AND (b." + time + ", b.player_id) > ($2, $3)",
                      "b." + time + ", b.player_id", true),
                [&] {
                    return fetch("b." + value + " < $1",
                                 "b." + value + " DESC, b." + time + ", b.player_id", false);
                });
    std::vector<BoardEntry> out;
    // ahead[0] is the player's direct neighbour, so the list is walked from its far end. At rank
    // 10 with two ahead, i = 1 gives rank 8 and i = 0 gives rank 9.
    for (int i = static_cast<int>(ahead.size()) - 1; i >= 0; --i) {
        const Near& n = ahead[i];
        out.push_back({me->rank - 1 - i, n.player, n.name, n.value, n.day, n.run});
    }
    out.push_back(*me);
    // behind[0] comes right after the player, so at rank 10 it gets 11.
    for (std::size_t i = 0; i < behind.size(); ++i) {
        const Near& n = behind[i];
        out.push_back(
            {me->rank + 1 + static_cast<int>(i), n.player, n.name, n.value, n.day, n.run});
    }
    return out;
}

void Store::RecountBoards() {
    // The inserts below have no conflict clause, so old rows with the same keys would make them
    // fail. The counts are then built afresh from best_scores and creature_counts, which are not
    // changed.
    for (const char* table : {"board_counts", "board_blocks", "board_ties"}) {
        db_->Query(std::string("DELETE FROM ") + table);
    }
    for (Board board : {Board::kScore, Board::kCreatures}) {
        const BoardSql b = SqlOf(board);
        const std::string value(b.value), time(b.time), table(b.table);
        // The same blocks that Move reckons, so later finishes go on from these rows.
        const std::string valueBlock = BlockSql(value, kValueBlock);
        const std::string timeBlock = BlockSql(time, kTimeBlock);
        // The cast states the parameter's type, which PostgreSQL does not take from the target
        // column when the parameter stands in a SELECT list. Values that no player holds any
        // longer get no row, unlike after Move.
        db_->Query("INSERT INTO board_counts (board, value, players) SELECT CAST($1 AS INTEGER), " +
                       value + ", COUNT(*) FROM " + table + " GROUP BY " + value,
                   {b.number});
        db_->Query("INSERT INTO board_blocks (board, block, players) SELECT CAST($1 AS INTEGER), " +
                       valueBlock + ", COUNT(*) FROM " + table + " GROUP BY " + valueBlock,
                   {b.number});
        db_->Query(
            "INSERT INTO board_ties (board, value, block, players) SELECT CAST($1 AS INTEGER), " +
                value + ", " + timeBlock + ", COUNT(*) FROM " + table + " GROUP BY " + value +
                ", " + timeBlock,
            {b.number});
    }
}

std::optional<std::string> Store::ReplayOfRun(const std::string& runId) {
    // The run keeps no copy of its replay; the bytes are in the job it came from. Release deletes
    // pending jobs only, so the job of a verified run is not removed by it.
    Rows rows = db_->Query(
        "SELECT j.replay FROM runs r JOIN jobs j ON j.id = r.job_id WHERE r.id = $1", {runId});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
}

}  // namespace server
