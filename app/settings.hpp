#pragma once

// The player's settings file: $XDG_CONFIG_HOME/tumblet/settings.json, else
// ~/.config/tumblet/settings.json. Every field is optional; a missing file is the defaults
// (the same values as data/settings.json), and a field that can't be used is one warning
// naming it and the default taken instead. Gift codes are never written to any log.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Settings {
    // Advertisement and leaderboard identifiers.
    std::string googlePlayId = "tumblet-house";
    std::string adUnitId = "tumblet-house-rewarded";
    std::string leaderboardHighscore = "tumblet.highscore";
    std::string leaderboardTumblet = "tumblet.tumblets";
    // Six digits 1 to 9, none twice: the two gift-code pads.
    std::string giftCodeCoins = "352718";
    std::string giftCodeCreature = "941625";
    bool sound = true;
    bool music = true;
    bool fullscreen = false;
    int windowWidth = 540;
    int windowHeight = 960;
    // Where the window was last; absent, it opens centred.
    std::optional<int> windowX, windowY;
    // Which renderer draws the window: "auto" (SDL's software renderer when the only OpenGL is a
    // rasteriser on the processor, else the accelerated one), "software" or "accelerated".
    std::string renderer = "auto";
    // The house advertisements can be told to fail, to try the game's answers to that.
    bool houseAdFailToLoad = false;
    bool houseAdFailToShow = false;
    // The score server ("http://host:port"); empty keeps the boards on this device only.
    std::string leaderboardServer;
    // The name shown on the server's boards, and the account it gave at registration. The token
    // is a secret: never logged or shown, and the file is kept readable by its owner only.
    std::string leaderboardName;
    std::string leaderboardPlayer;
    std::string leaderboardToken;
};

struct SettingsLoad {
    Settings settings;
    std::vector<std::string> warnings;
};

// Reads `path`; a missing file gives the defaults without a warning.
SettingsLoad LoadSettings(const std::string& path);
// Parses settings text; `source` names it in the warnings.
SettingsLoad ParseSettings(const std::string& text, const std::string& source);
// Where the settings file is looked for; empty when there is no home folder at all.
std::string DefaultSettingsPath();

// Writes what the player changes in play (sound, music, fullscreen, the window's size and place,
// the score server's account) into `path` (mode 0600), keeping every other field of the file as it
// is. The new text goes to a temporary file beside it, then replaces it in one rename, so the file
// is never half written. A file that is not a JSON object is first kept aside as "<path>.damaged"
// (`note` says so). False with `error` set when nothing could be written.
bool SaveSettings(const std::string& path, const Settings& settings, std::string& note,
                  std::string& error);

}  // namespace app
