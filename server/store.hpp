#pragma once

// The score server's storage: players, the submissions waiting to be verified (the job table),
// the verified runs and the two boards kept up to date as runs are ranked. One schema with
// numbered migrations on SQLite and PostgreSQL alike.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/db.hpp"

namespace server {

struct Player {
    std::string id;
    std::string name;
};

// What a verification found, kept with its submission.
struct RunResult {
    int score = 0;
    int caught = -1;  // the creature index, -1 for none
    std::int64_t frames = 0;
};

enum class JobState { kPending, kVerified, kRejected };

struct Job {
    std::int64_t id = 0;
    std::string playerId;
    JobState state = JobState::kPending;
    std::string replay;
    std::string runId;   // once verified
    int score = 0;       // once verified
    int status = 0;      // the HTTP status a rejection answers with
    std::string reason;  // why it was rejected
};

enum class Board { kScore, kCreatures };

struct BoardEntry {
    int rank = 0;
    std::string player;
    std::string name;
    std::int64_t value = 0;
    std::string date;  // YYYY-MM-DD, UTC
    // The run to watch: the one that set a best score, or that last added a new creature (empty
    // for an entry from before runs were kept with it).
    std::string run;
};

struct StoreOptions {
    // Brings the schema up to date first; a connection that only reads checks it instead.
    bool migrate = true;
    // Migrates only this far (0: to the latest), to make a database as an older server left it.
    int upTo = 0;
};

// The newest migration this build knows.
int LatestSchemaVersion();

class Store {
  public:
    // Brings the schema up to date (or, not migrating, throws unless it is). Throws DbError when
    // the database is newer than this build.
    explicit Store(std::unique_ptr<Db> db, StoreOptions options = {});

    Db& db() { return *db_; }
    int SchemaVersion();

    void CreatePlayer(const std::string& id, const std::string& name, const std::string& tokenHash);
    std::optional<Player> PlayerByTokenHash(const std::string& tokenHash);
    std::optional<Player> PlayerById(const std::string& id);

    std::optional<Job> JobByReplayHash(const std::string& replayHash);
    std::optional<Job> JobById(std::int64_t id);
    // Queues a submission; an equal replay already queued is that one's job.
    Job Submit(const std::string& playerId, const std::string& replayHash,
               const std::string& replay, std::int64_t now);
    // Queues a submission already held by `worker` until `now + leaseSeconds`, in one write;
    // empty when an equal replay was queued before (that one's job stands, held by whoever holds
    // it).
    std::optional<Job> SubmitClaimed(const std::string& playerId, const std::string& replayHash,
                                     const std::string& replay, std::int64_t now,
                                     const std::string& worker, std::int64_t leaseSeconds);
    // Takes the job for `worker` until `now + leaseSeconds`, when it is still pending and no
    // other worker holds it. Only one of several servers gets it.
    bool Claim(std::int64_t jobId, const std::string& worker, std::int64_t now,
               std::int64_t leaseSeconds);
    // Takes the oldest pending job nobody holds (a server died with it), if any.
    std::optional<Job> ClaimAbandoned(const std::string& worker, std::int64_t now,
                                      std::int64_t leaseSeconds);
    // Ranks the run in one transaction with the job's end; false when the job is no longer
    // this worker's (nothing is written then).
    bool FinishVerified(std::int64_t jobId, const std::string& worker, const std::string& runId,
                        const RunResult& result, std::int64_t now);
    bool FinishRejected(std::int64_t jobId, const std::string& worker, int status,
                        const std::string& reason, std::int64_t now);
    // Forgets a pending job (the verifier ran out of time: a later send tries again).
    void Release(std::int64_t jobId, const std::string& worker);

    std::vector<BoardEntry> Top(Board board, int limit);
    std::optional<BoardEntry> EntryOf(Board board, const std::string& playerId);
    // The player's entry with up to `span` neighbours on each side.
    std::vector<BoardEntry> Around(Board board, const std::string& playerId, int span);
    std::optional<std::string> ReplayOfRun(const std::string& runId);

    // Makes the counts a rank is summed from afresh out of the boards (after rows were written
    // into the boards directly, as the load tool fills them).
    void RecountBoards();

    // Where a value falls among the counts a rank is summed from (public for the tests that
    // check the counts against the board).
    static std::int64_t ValueBlock(std::int64_t value);
    static std::int64_t TimeBlock(std::int64_t time);

  private:
    // A place on a board: its value, when it was reached, and by whom.
    struct Place {
        std::int64_t value = 0, time = 0;
    };
    struct Found {
        BoardEntry entry;
        std::int64_t time = 0;
    };
    void Migrate(int upTo);
    std::optional<Found> Find(Board board, const std::string& playerId);
    // One player moved on a board from one place (none: new on it) to a higher value.
    void Move(Board board, std::optional<Place> from, Place to);
    std::string ForUpdate() const;

    std::unique_ptr<Db> db_;
};

// Seconds since 1970 as the UTC date YYYY-MM-DD.
std::string UtcDate(std::int64_t unixSeconds);

}  // namespace server
