#include "app/script.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "core/render.hpp"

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

bool ToDouble(const std::string& s, double& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

ScriptResult RunScript(std::istream& in, std::ostream& out, std::ostream& err, Game& game,
                       const std::function<bool(const std::string&, std::string&)>& savePng) {
    core::PlatformInput idle;
    auto frames = [&](long long n) {
        for (long long i = 0; i < n; ++i) game.Frame(idle);
    };
    auto tapAt = [&](core::Vec2 at) {
        core::PlatformInput tap;
        tap.tapBegan = true;
        tap.tapPosition = at;
        game.Frame(tap);
    };

    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            ScriptResult r{2, "script line " + std::to_string(number) + ": " + why};
            err << r.error << "\n";
            return r;
        };
        const std::string& cmd = w[0];
        size_t args = w.size() - 1;
        if (cmd == "frames") {
            long long n = 0;
            if (args != 1 || !ToLong(w[1], n) || n < 0)
                return fail("frames takes one whole number of frames");
            frames(n);
        } else if (cmd == "wait") {
            double s = 0;
            if (args != 1 || !ToDouble(w[1], s) || s < 0)
                return fail("wait takes a number of seconds");
            frames(std::llround(s / kFixedStep));
        } else if (cmd == "tap") {
            if (args == 0) {
                tapAt({core::kScreenWidth / 2, core::kScreenHeight / 2});
            } else {
                double x = 0, y = 0;
                if (args != 2 || !ToDouble(w[1], x) || !ToDouble(w[2], y))
                    return fail("tap takes nothing or a screen position X Y");
                if (x < 0 || y < 0 || x > core::kScreenWidth || y > core::kScreenHeight)
                    return fail("tap X Y must lie on the 540 x 960 screen");
                tapAt({static_cast<float>(x), static_cast<float>(y)});
            }
        } else if (cmd == "press") {
            if (args != 1) return fail("press takes the name of one control");
            core::Button* target = nullptr;
            for (core::Button* b : game.engine().ShownButtons())
                if (b->name == w[1]) target = b;
            if (!target) {
                err << "script line " << number << ": no control named " << w[1] << " is shown\n";
                continue;
            }
            tapAt(target->Center());
        } else if (cmd == "clock") {
            double s = 0;
            if (args != 1 || !ToDouble(w[1], s) || s < 0)
                return fail("clock takes a number of seconds to move forward");
            game.engine().clock().AdvanceLocalTime(s);
        } else if (cmd == "dump") {
            if (args != 0) return fail("dump takes nothing");
            // Saved text edited by hand may hold bytes that are not UTF-8; they print as U+FFFD.
            out << game.Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                << std::endl;
        } else if (cmd == "shot") {
            if (args != 1) return fail("shot takes one file name");
            std::string error;
            if (!savePng(w[1], error)) err << "script line " << number << ": " << error << "\n";
        } else if (cmd == "quit") {
            if (args != 0) return fail("quit takes nothing");
            break;
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
    }
    return {};
}

}  // namespace app
