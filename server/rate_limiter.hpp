#pragma once

// Token buckets by key (a player, an address): `burst` requests at once, then `perMinute`.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double perMinute, double burst) : perMinute_(perMinute), burst_(burst) {}
    // True when the key may go on now (and counts it).
    bool Allow(const std::string& key, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    double perMinute_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
