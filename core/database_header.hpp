#pragma once

#include <string>

namespace core {

// What in the first 100 bytes of the SQLite database at `path` makes SQLite refuse it for
// reading or for writing, or empty when the header looks sound (or the file is missing or
// empty: a new save). SQLite reports some of these as a generic error or a read-only database,
// which can't be told from a problem of the machine, and some not at all: it takes a file
// shorter than a header for an empty one and writes over it.
std::string DatabaseHeaderProblem(const std::string& path);

}  // namespace core
