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
#include <utility>
#include <vector>

#include "core/render.hpp"
#include "core/slider.hpp"

namespace app {

namespace {

std::vector<std::string> SplitWords(const std::string& line) {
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

// ---- the session a script plays ----

// What a command sees: the game, the hooks, where to write, and the frame runner.
class Session {
  public:
    Session(Game& game, const ScriptHooks& hooks, std::ostream& out, std::ostream& err)
        : game(game), hooks(hooks), out(out), err(err), budget_(hooks.frameBudget) {}

    Game& game;
    const ScriptHooks& hooks;
    std::ostream& out;
    std::ostream& err;
    int line = 0;

    // A command's frames wait here and the runner plays them one at a time, so its caller may
    // return between any two. The input goes with the first of them.
    void Frame(const core::PlatformInput& input) {
        queued_ = 1;
        next_ = input;
    }
    void Frames(long long n) {
        queued_ = n;
        next_ = core::PlatformInput{};
    }
    void TapAt(core::Vec2 at) {
        core::PlatformInput tap;
        tap.tapBegan = true;
        tap.tapPosition = at;
        Frame(tap);
    }
    bool HasQueued() const { return queued_ > 0; }
    // Plays the next queued frame. False when the script must end now: a stop was asked for, the
    // frame budget is spent, the game must stop or its pause panel's Quit was pressed.
    bool PlayQueued() {
        --queued_;
        core::PlatformInput input = std::exchange(next_, core::PlatformInput{});
        if (hooks.stopRequested && hooks.stopRequested()) stopped = true;
        if (stopped || budget_ == 0) return false;
        if (budget_ > 0) --budget_;
        if (hooks.runFrame) {
            if (!hooks.runFrame(input)) stopped = true;
        } else {
            game.Frame(input);
        }
        return !stopped && !game.quitRequested();
    }
    void DropQueued() { queued_ = 0; }
    // A line that could not do its work but leaves the script going (a control not shown).
    void Warn(const std::string& why) { err << "script line " << line << ": " << why << "\n"; }

    bool stopped = false;

  private:
    long long budget_;
    long long queued_ = 0;
    core::PlatformInput next_;
};

// What a command asks of the script: a malformed line (nothing of it ran, the script ends with
// status 2 and `error`), or else whether the script goes on.
struct Step {
    bool malformed = false;
    std::string error;
    bool go = true;
};

Step Fail(std::string why) {
    return {true, std::move(why), false};
}

Step Go(bool go) {
    return {false, "", go};
}

using Words = std::vector<std::string>;  // the command, then its arguments

// ---- the commands ----

Step FramesCommand(Session& s, const Words& w) {
    long long n = 0;
    if (w.size() != 2 || !ToLong(w[1], n) || n < 0 || n > kMaxScriptFrames)
        return Fail("frames takes one whole number of frames from 0 to " +
                    std::to_string(kMaxScriptFrames));
    s.Frames(n);
    return Go(true);
}

Step WaitCommand(Session& s, const Words& w) {
    double seconds = 0;
    if (w.size() != 2 || !ToDouble(w[1], seconds) || seconds < 0 || seconds > kMaxScriptWaitSeconds)
        return Fail("wait takes a number of seconds from 0 to 100000");
    s.Frames(std::llround(seconds / kFixedStep));
    return Go(true);
}

Step TapCommand(Session& s, const Words& w) {
    if (w.size() == 1) {
        s.TapAt({core::kScreenWidth / 2, core::kScreenHeight / 2});
        return Go(true);
    }
    double x = 0, y = 0;
    if (w.size() != 3 || !ToDouble(w[1], x) || !ToDouble(w[2], y))
        return Fail("tap takes nothing or a screen position X Y");
    if (x < 0 || y < 0 || x > core::kScreenWidth || y > core::kScreenHeight)
        return Fail("tap X Y must lie on the 540 x 960 screen");
    s.TapAt({static_cast<float>(x), static_cast<float>(y)});
    return Go(true);
}

Step PressCommand(Session& s, const Words& w) {
    if (w.size() != 2) return Fail("press takes the name of one control");
    core::Button* target = nullptr;
    for (core::Button* b : s.game.engine().ShownButtons())
        if (b->name() == w[1]) target = b;
    if (!target) {
        s.Warn("no control named " + w[1] + " is shown");
        return Go(true);
    }
    s.TapAt(target->Center());
    return Go(true);
}

Step SlideCommand(Session& s, const Words& w) {
    double v = 0;
    if (w.size() != 3 || !ToDouble(w[2], v) || v < 0 || v > 1)
        return Fail("slide takes the name of a slider and a value from 0 to 1");
    core::Slider* target = nullptr;
    for (core::Slider* slider : s.game.engine().FindAll<core::Slider>())
        if (slider->name == w[1] && slider->IsLive()) target = slider;
    if (!target) {
        s.Warn("no slider named " + w[1] + " is shown");
        return Go(true);
    }
    target->SetValue(static_cast<float>(v));
    s.Frames(1);
    return Go(true);
}

// A real key or pad press through the machine's own input path, then its frame.
Step PushCommand(Session& s, const Words& w, const char* usage,
                 const std::function<bool(const std::string&, std::string&)>& push) {
    if (w.size() != 2) return Fail(usage);
    std::string error = "keys and pads are not available here";
    if (!push || !push(w[1], error)) return Fail(error);
    s.Frames(1);
    return Go(true);
}

Step KeyCommand(Session& s, const Words& w) {
    return PushCommand(s, w, "key takes one key name (Return, Space, Escape, ...)",
                       s.hooks.pushKey);
}

Step PadCommand(Session& s, const Words& w) {
    return PushCommand(s, w, "pad takes one button name (a, b, start, dpup, ...)", s.hooks.pushPad);
}

Step FocusCommand(Session& s, const Words& w) {
    if (w.size() != 2 || (w[1] != "in" && w[1] != "out")) return Fail("focus takes in or out");
    if (!s.hooks.pushFocus) return Fail("window focus is not available here");
    s.hooks.pushFocus(w[1] == "in");
    s.Frames(1);
    return Go(true);
}

Step ClockCommand(Session& s, const Words& w) {
    double seconds = 0;
    if (w.size() != 2 || !ToDouble(w[1], seconds) || seconds < 0 ||
        seconds > kMaxScriptClockSeconds)
        return Fail("clock takes a number of seconds from 0 to 3155760000 (100 years)");
    auto ticks = static_cast<uint64_t>(seconds * core::GameClock::kTicksPerSecond);
    uint64_t now = s.game.engine().clock().LocalTicks();
    if (now > kMaxLocalTicks || ticks > kMaxLocalTicks - now)
        return Fail("clock cannot move the date past the year 9999");
    s.game.engine().clock().AdvanceLocalTime(seconds);
    return Go(true);
}

Step DumpCommand(Session& s, const Words& w) {
    if (w.size() != 1) return Fail("dump takes nothing");
    // Saved text edited by hand may hold bytes that are not UTF-8; they print as U+FFFD.
    s.out << s.game.Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
          << std::endl;
    return Go(true);
}

Step ShotCommand(Session& s, const Words& w) {
    if (w.size() != 2) return Fail("shot takes one file name");
    std::string error;
    if (!s.hooks.savePng || !s.hooks.savePng(w[1], error)) s.Warn(error);
    return Go(true);
}

Step QuitCommand(Session&, const Words& w) {
    if (w.size() != 1) return Fail("quit takes nothing");
    return Go(false);
}

struct Command {
    const char* name;
    Step (*run)(Session& session, const Words& words);
};

// The script language, one entry a command (the README's table of commands).
constexpr Command kCommands[] = {
    {"frames", FramesCommand}, {"wait", WaitCommand},   {"tap", TapCommand},
    {"press", PressCommand},   {"slide", SlideCommand}, {"key", KeyCommand},
    {"pad", PadCommand},       {"focus", FocusCommand}, {"clock", ClockCommand},
    {"dump", DumpCommand},     {"shot", ShotCommand},   {"quit", QuitCommand},
};

}  // namespace

struct ScriptRun::State {
    State(std::istream& in, std::ostream& out, std::ostream& err, Game& game,
          const ScriptHooks& hooks)
        : in(in), session(game, hooks, out, err) {}

    void End() {
        ended = true;
        result.stopped = session.stopped;
        if (!session.stopped && in.bad()) {
            result.exitCode = 1;
            result.error =
                "the script could not be read after line " + std::to_string(session.line);
            session.err << result.error << "\n";
        }
    }

    std::istream& in;
    Session session;
    std::string line;
    bool skipLf = false;
    bool running = true;
    bool ended = false;
    ScriptResult result;
};

ScriptRun::ScriptRun(std::istream& in, std::ostream& out, std::ostream& err, Game& game,
                     const ScriptHooks& hooks)
    : state_(std::make_unique<State>(in, out, err, game, hooks)) {}

ScriptRun::~ScriptRun() = default;

const ScriptResult& ScriptRun::result() const {
    return state_->result;
}

bool ScriptRun::Advance() {
    State& st = *state_;
    Session& session = st.session;
    while (!st.ended) {
        if (session.HasQueued()) {
            if (session.PlayQueued()) return true;
            session.DropQueued();
            st.running = false;
        }
        if (!st.running || !ReadLine(st.in, st.line, st.skipLf)) {
            st.End();
            break;
        }
        ++session.line;
        Words w = SplitWords(st.line);
        if (w.empty()) continue;
        const Command* command = nullptr;
        for (const Command& c : kCommands)
            if (w[0] == c.name) command = &c;
        Step step = command ? command->run(session, w) : Fail("unknown command \"" + w[0] + "\"");
        if (step.malformed) {
            st.result = {2, false,
                         "script line " + std::to_string(session.line) + ": " + step.error};
            session.err << st.result.error << "\n";
            st.ended = true;
            break;
        }
        st.running = step.go;
    }
    return false;
}

ScriptResult RunScript(std::istream& in, std::ostream& out, std::ostream& err, Game& game,
                       const ScriptHooks& hooks) {
    ScriptRun run(in, out, err, game, hooks);
    while (run.Advance()) {
    }
    return run.result();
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
