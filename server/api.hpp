#pragma once

// The JSON API over HTTP, apart from the sockets: a request in, a response out, so tests and the
// fuzz harness drive it directly. It parses, limits and authenticates; the verifier plays; the
// store ranks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "server/rate_limiter.hpp"
#include "server/store_pool.hpp"
#include "server/verifier.hpp"

namespace server {

inline constexpr std::size_t kMaxBodyBytes = 1 << 20;
inline constexpr std::size_t kMaxNameLength = 20;

struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string authorization;  // the Authorization header, as sent
    std::string body;
    std::string address;  // the peer's address
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

struct ApiOptions {
    // This server's name in the job table, unique among the servers on one database.
    std::string worker = "server";
    VerifyBudget budget;
    double runsPerMinutePerPlayer = 30;
    double runsBurstPerPlayer = 10;
    double postsPerMinutePerAddress = 120;
    double postsBurstPerAddress = 60;
    // Seconds since 1970; tests set their own.
    std::function<std::int64_t()> now;
};

class Api {
  public:
    Api(StorePool& stores, Verifier& verifier, ApiOptions options);
    Response Handle(const Request& request);
    // Verifies one submission whose server died with it; false when there was none.
    bool VerifyAbandoned();
    // Replays played by this server (either answer).
    std::int64_t verifications() const { return verifications_; }

  private:
    Response Register(const Request& request);
    Response SubmitRun(const Request& request);
    Response ReadBoard(Board board, const Request& request);
    Response ReadAround(Board board, const std::string& player, const Request& request);
    Response ReadReplay(const std::string& run);
    // Plays a job this server holds and files the verdict.
    void Play(const Job& job);
    Response Answer(Store& store, const Job& job);
    std::int64_t Now() const;
    std::int64_t LeaseSeconds() const;

    StorePool& stores_;
    Verifier& verifier_;
    ApiOptions options_;
    RateLimiter perPlayer_;
    RateLimiter perAddress_;
    std::atomic<std::int64_t> verifications_{0};
};

// 1 to kMaxNameLength characters of UTF-8, none of them a control character.
bool ValidName(const std::string& name);

}  // namespace server
