#include "app/script.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "core/render.hpp"
#include "core/slider.hpp"

namespace app {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ToLong(const std::string& s, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// A decimal number: an optional minus, digits with an optional fraction (or a fraction alone),
// an optional exponent. No plus sign, no spaces, no hexadecimal.
bool IsDecimal(const std::string& s) {
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    size_t whole = digits();
    size_t fraction = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        fraction = digits();
    }
    if (whole + fraction == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

// NaN and the infinities are refused here, so every range check below is a plain comparison.
// The syntax is checked first and strtod only converts: some standard libraries have no
// floating-point from_chars.
bool ToDouble(const std::string& s, double& out) {
    if (!IsDecimal(s)) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return errno != ERANGE && end == s.c_str() + s.size() && std::isfinite(out);
}

// Reads up to the next LF, CR or CRLF; false at the end of the input. The LF after a CR is
// skipped when it arrives, never waited for, so a client ending its lines with CR alone gets
// its answer at once.
bool ReadLine(std::istream& in, std::string& line, bool& skipLf) {
    line.clear();
    for (bool any = false;;) {
        int c = in.get();
        if (c == std::char_traits<char>::eof()) return any;
        if (skipLf) {
            skipLf = false;
            if (c == '\n') continue;
        }
        if (c == '\n') return true;
        if (c == '\r') {
            skipLf = true;
            return true;
        }
        any = true;
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

ScriptResult RunScript(std::istream& in, std::ostream& out, std::ostream& err, Game& game,
                       const ScriptHooks& hooks) {
    core::PlatformInput idle;
    long long budget = hooks.frameBudget;
    bool stopped = false;
    // False when the script must end now: a stop was asked for or the frame budget is spent.
    auto frame = [&](const core::PlatformInput& input) {
        if (hooks.stopRequested && hooks.stopRequested()) stopped = true;
        if (stopped || budget == 0) return false;
        if (budget > 0) --budget;
        if (hooks.runFrame) {
            if (!hooks.runFrame(input)) stopped = true;
        } else {
            game.Frame(input);
        }
        // The pause panel's Quit ends the script as its end would.
        return !stopped && !game.quitRequested();
    };
    auto frames = [&](long long n) {
        for (long long i = 0; i < n; ++i)
            if (!frame(idle)) return false;
        return true;
    };
    auto tapAt = [&](core::Vec2 at) {
        core::PlatformInput tap;
        tap.tapBegan = true;
        tap.tapPosition = at;
        return frame(tap);
    };

    std::string line;
    bool skipLf = false;
    int number = 0;
    bool running = true;
    while (running && ReadLine(in, line, skipLf)) {
        ++number;
        std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            ScriptResult r{2, false, "script line " + std::to_string(number) + ": " + why};
            err << r.error << "\n";
            return r;
        };
        const std::string& cmd = w[0];
        size_t args = w.size() - 1;
        if (cmd == "frames") {
            long long n = 0;
            if (args != 1 || !ToLong(w[1], n) || n < 0 || n > kMaxScriptFrames)
                return fail("frames takes one whole number of frames from 0 to " +
                            std::to_string(kMaxScriptFrames));
            running = frames(n);
        } else if (cmd == "wait") {
            double s = 0;
            if (args != 1 || !ToDouble(w[1], s) || s < 0 || s > kMaxScriptWaitSeconds)
                return fail("wait takes a number of seconds from 0 to 100000");
            running = frames(std::llround(s / kFixedStep));
        } else if (cmd == "tap") {
            if (args == 0) {
                running = tapAt({core::kScreenWidth / 2, core::kScreenHeight / 2});
            } else {
                double x = 0, y = 0;
                if (args != 2 || !ToDouble(w[1], x) || !ToDouble(w[2], y))
                    return fail("tap takes nothing or a screen position X Y");
                if (x < 0 || y < 0 || x > core::kScreenWidth || y > core::kScreenHeight)
                    return fail("tap X Y must lie on the 540 x 960 screen");
                running = tapAt({static_cast<float>(x), static_cast<float>(y)});
            }
        } else if (cmd == "press") {
            if (args != 1) return fail("press takes the name of one control");
            core::Button* target = nullptr;
            for (core::Button* b : game.engine().ShownButtons())
                if (b->name() == w[1]) target = b;
            if (!target) {
                err << "script line " << number << ": no control named " << w[1] << " is shown\n";
                continue;
            }
            running = tapAt(target->Center());
        } else if (cmd == "slide") {
            double v = 0;
            if (args != 2 || !ToDouble(w[2], v) || v < 0 || v > 1)
                return fail("slide takes the name of a slider and a value from 0 to 1");
            core::Slider* target = nullptr;
            for (core::Slider* s : game.engine().FindAll<core::Slider>())
                if (s->name == w[1] && s->IsLive()) target = s;
            if (!target) {
                err << "script line " << number << ": no slider named " << w[1] << " is shown\n";
                continue;
            }
            target->SetValue(static_cast<float>(v));
            running = frames(1);
        } else if (cmd == "key" || cmd == "pad") {
            if (args != 1)
                return fail(cmd == "key" ? "key takes one key name (Return, Space, Escape, ...)"
                                         : "pad takes one button name (a, b, start, dpup, ...)");
            const auto& push = cmd == "key" ? hooks.pushKey : hooks.pushPad;
            std::string error = "keys and pads are not available here";
            if (!push || !push(w[1], error)) return fail(error);
            running = frame(idle);
        } else if (cmd == "focus") {
            if (args != 1 || (w[1] != "in" && w[1] != "out")) return fail("focus takes in or out");
            if (!hooks.pushFocus) return fail("window focus is not available here");
            hooks.pushFocus(w[1] == "in");
            running = frame(idle);
        } else if (cmd == "clock") {
            double s = 0;
            if (args != 1 || !ToDouble(w[1], s) || s < 0 || s > kMaxScriptClockSeconds)
                return fail("clock takes a number of seconds from 0 to 3155760000 (100 years)");
            auto ticks = static_cast<uint64_t>(s * core::GameClock::kTicksPerSecond);
            uint64_t now = game.engine().clock().LocalTicks();
            if (now > kMaxLocalTicks || ticks > kMaxLocalTicks - now)
                return fail("clock cannot move the date past the year 9999");
            game.engine().clock().AdvanceLocalTime(s);
        } else if (cmd == "dump") {
            if (args != 0) return fail("dump takes nothing");
            // Saved text edited by hand may hold bytes that are not UTF-8; they print as U+FFFD.
            out << game.Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                << std::endl;
        } else if (cmd == "shot") {
            if (args != 1) return fail("shot takes one file name");
            std::string error;
            if (!hooks.savePng || !hooks.savePng(w[1], error))
                err << "script line " << number << ": " << error << "\n";
        } else if (cmd == "quit") {
            if (args != 0) return fail("quit takes nothing");
            break;
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
    }
    ScriptResult result;
    result.stopped = stopped;
    if (!stopped && in.bad()) {
        result.exitCode = 1;
        result.error = "the script could not be read after line " + std::to_string(number);
        err << result.error << "\n";
    }
    return result;
}

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read the script " + path + ": it is a folder";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string all;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
        all.append(chunk, static_cast<size_t>(file.gcount()));
    if (file.bad()) {
        error = "cannot read the script " + path + ": reading failed after " +
                std::to_string(all.size()) + " bytes";
        return false;
    }
    text = std::move(all);
    return true;
}

}  // namespace app
