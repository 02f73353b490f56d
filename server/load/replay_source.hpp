#pragma once

// The replays the load sends: read from a folder, or recorded now by playing the game headless.

#include <cstdint>
#include <string>
#include <vector>

namespace load {

std::vector<std::string> ReadReplays(const std::string& folder, int count, std::string& error);
// `count` different runs, each played by a seeded tapper for at most `seconds`.
std::vector<std::string> RecordReplays(int count, std::uint64_t seed, double seconds,
                                       unsigned threads, std::string& error);

}  // namespace load
