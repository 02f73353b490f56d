#pragma once

// Reports to the games service's two leaderboards (best run score, creatures caught) and opens
// its leaderboard screen. One instance for the life of the app, made in the home scene and kept
// across scenes; everything it does waits on the player being signed in.

#include <string>

#include "core/leaderboard.hpp"
#include "core/object.hpp"

namespace services {

class GoogleServicesManager : public core::Behaviour {
  public:
    // Signed in to the games service; the scene data sets it once the provider has signed in.
    bool isConnectedToGoogleServices = false;
    core::LeaderboardProvider* provider = nullptr;
    // Settings: the two leaderboard identifiers.
    std::string leaderboard_highscore;
    std::string leaderboard_tumblet;

    static GoogleServicesManager* Instance();
    // Another engine in the same process (a replay being watched) holds the single instance for
    // a while: sets it and returns the one it replaces, to be put back afterwards.
    static core::Ref<GoogleServicesManager> ReplaceInstance(core::Ref<GoogleServicesManager> next);

    // Becomes the single instance and is kept across scenes, or destroys its object when there
    // is one already.
    void Awake() override;

    void OpenLeaderboard();
    // Reports the saved "Highscore".
    void SubmitHighscoreToLeaderboard();
    void SubmitTumbletsToLeaderboard(int unlockedCharacterCount);

  private:
    static core::Ref<GoogleServicesManager> instance_;
};

}  // namespace services
