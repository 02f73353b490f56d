#pragma once

// Fills a scratch database with stored runs (verified as far as the boards know), so the load
// measures a server that already holds a million: one tenth as many players, ten runs each.

#include <string>

namespace load {

void Prefill(const std::string& databaseUrl, long runs);
// The id of the i-th stored player.
std::string PrefillPlayerId(long i);

}  // namespace load
