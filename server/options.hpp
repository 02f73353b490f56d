#pragma once

// tumblet-server's command line.

#include <optional>
#include <string>
#include <vector>

#include "server/api.hpp"
#include "server/http_server.hpp"

namespace server {

struct ServerOptions {
    std::string database;  // sqlite:PATH or postgresql://...
    HttpOptions http;
    ApiOptions api;
    int verifiers = 0;         // replay players in processes of their own
    int connections = 16;      // those that write
    int readConnections = 16;  // those that only read (the boards, the replays)
    bool help = false;
};

// The default database: $XDG_DATA_HOME/tumblet-server/scores.db (else ~/.local/share/...).
std::string DefaultDatabasePath();
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args,
                                                std::string& error);
extern const char* const kServerUsage;

}  // namespace server
