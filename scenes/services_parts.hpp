#pragma once

// The scene data of the platform services: the two single-instance managers, the house
// advertisement cards and the leaderboard screen.

#include <functional>
#include <string>
#include <vector>

#include "core/ads.hpp"
#include "core/engine.hpp"
#include "core/leaderboard.hpp"
#include "core/local_leaderboards.hpp"
#include "scenes/game_data.hpp"

namespace scenes {

// The identifiers the managers are given (settings).
struct ServiceIds {
    std::string googlePlayId;
    std::string adUnitId;
    std::string leaderboardHighscore;
    std::string leaderboardTumblet;
};

struct ServiceProviders {
    core::RewardedAdProvider* ads = nullptr;
    core::LeaderboardProvider* leaderboards = nullptr;
    ServiceIds ids;
};

// Adds `AdManager` and `GoogleServicesManager` to the scene being built (the home scene). Both
// keep themselves across scenes; on a later visit the new pair destroys itself at wake-up.
// Signs in to the leaderboards and tells the manager whether that worked.
void AddServiceManagers(core::Engine& engine, const ServiceProviders& services);

// The house advertisements, each with the least mature rating allowed to see it.
std::vector<core::HouseAdCard> HouseAdCards(const GameData& data);

// The titles of the two boards, in the order the screen shows them.
inline constexpr const char* kHighscoreBoardTitle = "Best climbs";
inline constexpr const char* kTumbletBoardTitle = "Tumblets caught";

// Fills a fresh UI root with the leaderboard screen; its "CloseLeaderboard" control calls
// `close`.
void BuildLeaderboardScreen(core::GameObject& root,
                            const std::vector<core::LeaderboardTable>& boards,
                            std::function<void()> close);

// Adds to a built leaderboard screen the control that plays the best climb again
// ("WatchBestClimb", captioned "Watch"), beside the best climbs' title.
void AddWatchBestClimb(core::GameObject& root, std::function<void()> watch);
// A line along the bottom of a replay being watched: "Replay: tap to go back".
void AddReplayCaption(core::Engine& engine);
// What the score server's screen adds: a line under the title (offline, or what went wrong),
// and a "Watch<b>_<i>" control on every entry with a run, which calls `watch` with it.
struct LeaderboardScreenExtras {
    std::string note;
    std::function<void(const std::string& run)> watch;
};
void BuildLeaderboardScreen(core::GameObject& root,
                            const std::vector<core::LeaderboardTable>& boards,
                            std::function<void()> close, const LeaderboardScreenExtras& extras);

}  // namespace scenes
