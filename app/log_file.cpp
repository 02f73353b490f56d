/*
 * Appends log lines to one file and, once it holds kMaxBytes, renames it to a ".1" copy and begins
 * again. Write does nothing until Open has succeeded, and both keep the running byte count that
 * decides when to rotate.
 */
#include "app/log_file.hpp"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/data_dir.hpp"

namespace app {

namespace fs = std::filesystem;

std::string LogFile::DefaultDir() {
    // A relative XDG folder is to be ignored, as the base directory rules say.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tumblet";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/tumblet";
    return "";
}

bool LogFile::Open(const std::string& dir, std::string& error) {
    std::error_code ec;
    if (dir.empty()) {
        error = "no folder for the log (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    if (std::string why; !MakePrivateDirs(dir, why)) {
        error = "cannot make the log folder " + dir + ": " + why;
        return false;
    }
    path_ = dir + "/tumblet.log";
    out_.open(path_, std::ios::app | std::ios::binary);
    if (!out_) {
        error = "cannot write the log " + path_;
        return false;
    }
    // Bytes left by earlier runs count towards the limit, so a file already full is rotated before
    // the first line.
    size_ = fs::file_size(path_, ec);
    if (ec) size_ = 0;
    if (size_ >= kMaxBytes) Rotate();
    return true;
}

void LogFile::Rotate() {
    out_.close();
    std::error_code ec;
    fs::rename(path_, path_ + ".1", ec);
    // After a failed rename the full file is still at path_, so it is emptied to keep the size
    // bounded.
    out_.open(path_, ec ? std::ios::trunc | std::ios::binary : std::ios::app | std::ios::binary);
    size_ = 0;
}

void LogFile::Write(const core::Log::Line& line) {
    if (!out_.is_open()) return;
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::string text = std::string(stamp) +
                             (line.level == core::Log::Level::Warning ? " warning: " : " info: ") +
                             line.text + "\n";
    out_ << text;
    // Flushed line by line, so a crash of the program loses none already written.
    out_.flush();
    size_ += text.size();
    // Checked after the write, so no line is split: 524,280 bytes plus a 40-byte line gives
    // 524,320, past 524,288, and rotates.
    if (size_ >= kMaxBytes) Rotate();
}

}  // namespace app
