#pragma once

// The runs waiting to be sent to the score server, kept in the save file (table
// `leaderboard_queue`) so that neither a lost connection nor a killed game loses one. A run is
// written before it is first sent and removed only once the server has answered for it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/sqlite_connection.hpp"

namespace core {

class SubmissionQueue {
  public:
    struct Item {
        int64_t id = 0;
        std::string replay;
        int attempts = 0;
    };

    // Creates the table on first use; an empty connection keeps the queue in memory. Null with
    // `error` set when the table can't be used.
    static std::unique_ptr<SubmissionQueue> Open(SqliteConnection db, std::string& error);
    ~SubmissionQueue();
    SubmissionQueue(const SubmissionQueue&) = delete;
    SubmissionQueue& operator=(const SubmissionQueue&) = delete;

    // One committed row; the same replay queued twice is kept once. False with `error` set
    // when the file refused it.
    bool Add(const std::string& replay, std::string& error);
    // The oldest waiting run, if any.
    std::optional<Item> Oldest() const;
    bool Remove(int64_t id, std::string& error);
    // Counts a failed attempt, so the count survives a restart.
    bool CountAttempt(int64_t id, std::string& error);
    int Count() const;

  private:
    struct Impl;
    explicit SubmissionQueue(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace core
