#pragma once

#include <string>

namespace core {

// Why SQLite could not replay the write-ahead log at `path`, or empty when it can (or there is
// nothing to replay). SQLite silently drops a log whose header or first frame fails its checks,
// so the save looks at it first and keeps a damaged one aside.
//
// Only what a killed write can't explain counts: a missing or empty file, or one shorter than a
// header or than header plus one frame, can't hold a committed write and is fine.
std::string WalProblem(const std::string& path);

}  // namespace core
