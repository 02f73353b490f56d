/*
 * Turns the command line into an Options value and supplies the help text. ParseOptions walks the
 * arguments once from left to right, collecting into a local copy, then checks the combinations of
 * options that don't go together. The caller's Options is written only when everything has passed;
 * otherwise the error text says which argument or combination was refused. Parsing opens no file
 * and contacts no server.
 */
#include "app/options.hpp"

#include <charconv>

namespace app {

// Nothing ties this text to the parser, so a new or changed option must be edited both here and in
// ParseOptions.
std::string Usage() {
    return "usage: tumblet [--headless] [--script FILE] [--save-dir DIR] [--seed N]\n"
           "               [--scene home|run] [--replay FILE] [--verify FILE]\n"
           "               [--leaderboard-server URL] [--verbose] [--help] [--version]\n"
           "  --headless       play without a window, at a fixed step of 1/60 s\n"
           "  --script FILE    drive the game by the commands in FILE ('-' reads standard input);\n"
           "                   without --headless it drives the real window\n"
           "  --save-dir DIR   keep the saved progress in DIR instead of the user's data folder\n"
           "  --seed N         seed the game's randomness, for a reproducible session\n"
           "  --scene NAME     the scene to start in: home (the default) or run\n"
           "  --replay FILE    play the replay in FILE again (in the window, or headless with\n"
           "                   --script); nothing is saved\n"
           "  --verify FILE    play the replay in FILE without a window as fast as it goes and\n"
           "                   print whether it comes to the result it claims (exit 0 if so,\n"
           "                   1 if not, 2 when it cannot be read or is from another build)\n"
           "  --leaderboard-server URL\n"
           "                   rank runs on the score server at URL (http:// or https://) this\n"
           "                   session, in place of the leaderboardServer setting\n"
           "  --verbose        also print the game's log on standard error\n"
           "  --help           show this text\n"
           "  --version        show the game's version\n";
}

// argv[0] is skipped as the program's name. The first bad argument ends the parse, even after
// --help or --version, which only set a flag. When a valid option is repeated, the last value
// wins.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the current option's value and moves i onto it, so the loop
        // doesn't read it again as an option. A missing or empty value is refused, which lets an
        // empty string in Options mean that the option was not given.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
                error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--script") {
            if (!value(o.script)) return false;
        } else if (arg == "--replay") {
            if (!value(o.replay)) return false;
        } else if (arg == "--verify") {
            if (!value(o.verify)) return false;
        } else if (arg == "--save-dir") {
            if (!value(o.saveDir)) return false;
        } else if (arg == "--scene") {
            if (!value(o.scene)) return false;
            if (o.scene != "home" && o.scene != "run") {
                error = "--scene takes home or run, not \"" + o.scene + "\"";
                return false;
            }
        } else if (arg == "--leaderboard-server") {
            if (!value(o.leaderboardServer)) return false;
            const std::string& url = o.leaderboardServer;
            // rfind with position 0 matches only at the very start, so a scheme further along the
            // text doesn't count. The match is case-sensitive.
            if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
                error = "--leaderboard-server takes an http:// or https:// address, not \"" + url +
                        "\"";
                return false;
            }
        } else if (arg == "--seed") {
            std::string text;
            if (!value(text)) return false;
            uint64_t seed = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
            // Both tests are needed: "12x" converts to 12 without an error but stops before the x,
            // while 18446744073709551616 is out of range. A minus sign is refused too, as the type
            // is unsigned.
            if (ec != std::errc() || end != text.data() + text.size()) {
                error = "--seed takes a whole number from 0 to 18446744073709551615, not \"" +
                        text + "\"";
                return false;
            }
            // The field is optional, so --seed 0 stays distinct from giving no seed.
            o.seed = seed;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // Checked after the loop, so the order of the options makes no difference.
    if (!o.replay.empty() && !o.verify.empty()) {
        error = "--replay and --verify are one or the other";
        return false;
    }
    // Help, version and verify need no script; --headless with --replay still does.
    if (o.headless && o.script.empty() && !o.help && !o.version && o.verify.empty()) {
        error = "--headless needs --script FILE (or --script - for standard input)";
        return false;
    }
    out = o;
    return true;
}

}  // namespace app
