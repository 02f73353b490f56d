/*
 * Supplies replays as raw file bytes, one string per file, and reports a shortage or an unreadable
 * folder through the error string.
 */
#include "server/load/replay_source.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace load {

std::vector<std::string> ReadReplays(const std::string& folder, int count, std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    if (ec) {
        error = "cannot read " + folder + ": " + ec.message();
        return {};
    }
    // Directory order is unspecified; sorting by path makes the same folder give the same replays
    // each time.
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& f : files) {
        if (static_cast<int>(out.size()) == count) break;
        std::ifstream in(f, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        out.push_back(s.str());
    }
    // The replays found are still returned, so the error, not an empty result, tells of a
    // shortage.
    if (static_cast<int>(out.size()) < count) {
        error = folder + " holds " + std::to_string(out.size()) + " replays, not " +
                std::to_string(count);
    }
    return out;
}

// Sets the error and returns nothing, whatever the arguments.
std::vector<std::string> RecordReplays(int, std::uint64_t, double, unsigned, std::string& error) {
    error = "this build cannot record runs yet: give --replays DIR";
    return {};
}

}  // namespace load
