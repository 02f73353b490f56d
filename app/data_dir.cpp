/*
 * Finds the game's data folder from the running program's own path, and makes folders one level at
 * a time.
 */
#include "app/data_dir.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef TUMBLET_DATA_FROM_BIN
#define TUMBLET_DATA_FROM_BIN "../share/tumblet/data"
#endif

namespace app {

std::string DataDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = self.parent_path() / TUMBLET_DATA_FROM_BIN;
        // One known file vouches for the folder; without it, or without a readable link, the
        // build's folder is returned.
        if (fs::is_regular_file(installed / "tuning.json", ec))
            return fs::weakly_canonical(installed, ec).string();
    }
    return TUMBLET_BUILD_DATA_DIR;
}

bool MakePrivateDirs(const std::string& dir, std::string& error) {
    // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
    for (size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        const std::string prefix = dir.substr(0, pos);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + prefix + ": " + std::strerror(errno);
            return false;
        }
        if (pos == std::string::npos) return true;
    }
}

}  // namespace app
