#pragma once

// A PostgreSQL of the tests' own: initdb and pg_ctl into a temporary folder, listening on
// 127.0.0.1 only. The tests skip what needs it when Debian's postgresql is not installed.

#include <optional>
#include <string>
#include <vector>

namespace server_test {

// Starts one; `state` is a folder that keeps where it is (its address, its data folder).
// False with `why` when PostgreSQL is not installed or did not start.
bool StartPgScratch(const std::string& state, std::string& why);
void StopPgScratch(const std::string& state);
// The address of the running scratch server named in `state`, if any.
std::optional<std::string> PgScratchUrl(const std::string& state);

// A fresh database on the scratch server, dropped by DropPgDatabase.
std::string CreatePgDatabase(const std::string& serverUrl);
void DropPgDatabase(const std::string& serverUrl, const std::string& databaseUrl);

// Runs a program with its arguments (no shell); its exit status, or -1.
int RunProgram(const std::vector<std::string>& argv, bool quiet = true);

}  // namespace server_test
