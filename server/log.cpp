/*
 * Writes UTC-stamped lines to standard error, one thread at a time.
 */
#include "server/log.hpp"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace server {

void Log(std::string_view line) {
    static std::mutex mutex;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(mutex);
    // The precision bounds the read: a string_view need not end in a zero.
    std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
}

}  // namespace server
