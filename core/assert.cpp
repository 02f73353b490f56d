/*
 * Prints the failed check to stderr, flushes it and aborts, so the call never returns.
 */
#include "core/assert.hpp"

#include <cstdio>
#include <cstdlib>

namespace core {

void AssertFailed(const char* file, int line, const char* condition, const char* message) {
    std::fprintf(stderr, "%s:%d: %s (failed: %s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace core
