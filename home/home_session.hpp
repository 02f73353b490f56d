#pragma once

// What the home scene remembers for as long as the game runs, across scene loads: the splash
// screen and the first-visit greeting come once per launch. The game owns one; each home
// manager is handed it.

namespace home {

struct HomeSession {
    bool splashScreenShown = false;
    bool playedNaration = false;
};

}  // namespace home
