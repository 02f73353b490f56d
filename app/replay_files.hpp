#pragma once

// The replays the game keeps: last.replay (the last finished run) and best.replay (the run that
// set the saved best), in a folder beside the save. Each is written whole or not at all: to a
// temporary file, synced, then renamed over the old one.

#include <string>

namespace app {

class ReplayFiles {
  public:
    explicit ReplayFiles(std::string dir) : dir_(std::move(dir)) {}

    const std::string& dir() const { return dir_; }
    std::string lastPath() const { return dir_ + "/last.replay"; }
    std::string bestPath() const { return dir_ + "/best.replay"; }

    // Keeps `text` as the last run, and as the best when `best`; false with `error` naming the
    // file that could not be written (the other may have been).
    bool Keep(const std::string& text, bool best, std::string& error) const;

    // The whole of a file, at most `limit` bytes (a longer one is refused); false with `error`.
    static bool Read(const std::string& path, std::size_t limit, std::string& text,
                     std::string& error);
    // Writes `text` to `path` through `path`.tmp, synced before and after the rename.
    static bool WriteAtomically(const std::string& path, const std::string& text,
                                std::string& error);

  private:
    std::string dir_;
};

}  // namespace app
