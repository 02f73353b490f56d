#pragma once

#include <functional>
#include <string>
#include <vector>

namespace core {

// The platform log: info and warning lines that tests and the headless dump read.
class Log {
  public:
    enum class Level { Info, Warning };
    struct Line {
        Level level;
        std::string text;
    };

    void Info(const std::string& text) { Write(Level::Info, text); }
    void Warning(const std::string& text) { Write(Level::Warning, text); }

    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(const std::string& text) const {
        for (const Line& line : lines_)
            if (line.text == text) return true;
        return false;
    }
    // Where lines also go as they are written (the app prints them to stderr).
    void SetSink(std::function<void(const Line&)> sink) { sink_ = std::move(sink); }

  private:
    void Write(Level level, const std::string& text) {
        lines_.push_back({level, text});
        if (sink_) sink_(lines_.back());
    }
    std::vector<Line> lines_;
    std::function<void(const Line&)> sink_;
};

}  // namespace core
