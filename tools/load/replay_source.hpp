#pragma once

// The replays the load sends: read from a folder, or recorded now by playing the game headless.

#include <cstdint>
#include <string>
#include <vector>

namespace load {

std::vector<std::string> ReadReplays(const std::string& folder, int count, std::string& error);
// Records what `folder` lacks of `count` different runs (files 0000000.json ...), each played
// by a seeded tapper for about `seconds`, in `processes` processes; 0 with `error`.
int RecordReplays(const std::string& folder, int count, std::uint64_t seed, double seconds,
                  int processes, std::string& error);

}  // namespace load
