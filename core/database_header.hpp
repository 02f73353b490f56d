#pragma once

#include <string>

namespace core {

// What in the first 100 bytes of the SQLite database at `path` no build of SQLite we ship can
// use, or empty when the header looks sound (or the file is missing or empty, a new save).
// SQLite itself reports some of these as a generic error, a read-only file or no memory, which
// can't be told from a problem of the machine; the save asks here before it calls a file
// damaged on such a report.
std::string DatabaseHeaderProblem(const std::string& path);

}  // namespace core
