#pragma once

// The platform log's file, kept to a bounded size.

#include <cstdint>
#include <fstream>
#include <string>

#include "core/log.hpp"

namespace app {

class LogFile {
  public:
    // Past this size the file is moved to "<name>.1" (replacing an older one) and begun anew,
    // so the two together never hold much more than twice this.
    static constexpr std::uintmax_t kMaxBytes = 512 * 1024;

    // $XDG_STATE_HOME/tumblet, else ~/.local/state/tumblet; empty when neither can be found.
    static std::string DefaultDir();

    // Opens (making the folder) `dir`/tumblet.log for appending; false with `error` set.
    bool Open(const std::string& dir, std::string& error);
    // One line with the local time and its level; a no-op when the file is not open.
    void Write(const core::Log::Line& line);
    const std::string& path() const { return path_; }

  private:
    void Rotate();

    std::string path_;
    std::ofstream out_;
    std::uintmax_t size_ = 0;
};

}  // namespace app
