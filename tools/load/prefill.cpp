#include "tools/load/prefill.hpp"

#include "server/store.hpp"

namespace load {

std::string PrefillPlayerId(long i) {
    return "fe" + std::to_string(i);
}

void Prefill(const std::string& databaseUrl, long runs) {
    server::Store store(server::OpenDb(databaseUrl));
    server::Db& db = store.db();
    const std::int64_t players = std::max(1L, runs / 10);
    // Numbers 0..n-1 in SQL both databases speak.
    const std::string numbers =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $1) ";
    server::Transaction tx(db);
    db.Query("INSERT INTO players (id, name, token_hash, created_at) " + numbers +
                 "SELECT 'fe' || CAST(i AS TEXT), 'stored ' || CAST(i AS TEXT), "
                 "'stored' || CAST(i AS TEXT), 0 FROM n",
             {players});
    db.Query(
        "INSERT INTO jobs (replay_hash, player_id, replay, state, run_id, score, status, "
        "created_at, finished_at, claimed_by) " +
            numbers +
            "SELECT 'seed' || CAST(i AS TEXT), 'fe' || CAST(i % $2 AS TEXT), $3, 'verified', "
            "'fd' || CAST(i AS TEXT), (CAST(i AS BIGINT) * 7919) % 5003, 201, i, i, 'prefill' FROM "
            "n",
        {std::int64_t{runs}, players, server::Blob{"{\"stored\": true}"}});
    // PostgreSQL checks each run's references with a plan made for the tables as they were:
    // empty, so by scanning them, unless it learns their size first.
    if (db.dialect() == server::Dialect::kPostgres) db.Query("ANALYZE players, jobs");
    db.Query(
        "INSERT INTO runs (id, job_id, player_id, score, caught, frames, verified_by, "
        "created_at, day) SELECT run_id, id, player_id, score, -1, 3600, 'prefill', "
        "created_at, '2026-12-01' FROM jobs WHERE claimed_by = 'prefill'");
    db.Query(
        "INSERT INTO best_scores (player_id, score, run_id, achieved_at, day) "
        "SELECT player_id, MAX(score), MIN(id), MIN(created_at), '2026-12-01' FROM runs "
        "WHERE verified_by = 'prefill' GROUP BY player_id");
    db.Query(
        "INSERT INTO creature_counts (player_id, count, reached_at, day) "
        "SELECT id, 1 + CAST(SUBSTR(id, 3) AS INTEGER) % 12, CAST(SUBSTR(id, 3) AS INTEGER) * "
        "7 % 2592000, '2026-12-01' FROM players WHERE id LIKE 'fe%'");
    // The counts a rank is summed from, as ranking the runs one by one would leave them.
    store.RecountBoards();
    // The boards' first reads are planned on what the tables hold now, not on empty tables.
    if (db.dialect() == server::Dialect::kPostgres) {
        db.Query(
            "ANALYZE runs, best_scores, creature_counts, board_counts, board_blocks, board_ties");
    }
    tx.Commit();
}

}  // namespace load
