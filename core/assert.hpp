#pragma once

// A programmer's mistake that would otherwise be undefined behaviour: the check stays on in every
// build type (Release too), prints where and why, and aborts.

namespace core {

[[noreturn]] void AssertFailed(const char* file, int line, const char* condition,
                               const char* message);

}  // namespace core

#define TUMBLET_ASSERT(condition, message)                                 \
    do {                                                                   \
        if (!(condition)) [[unlikely]]                                     \
            ::core::AssertFailed(__FILE__, __LINE__, #condition, message); \
    } while (false)
