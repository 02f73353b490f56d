#pragma once

// The feeding timer: counts down to the next feeding from the saved moment of the last one, hands
// out the period's coins once, and feeds the garden when the feed button is pressed.

#include <cstdint>
#include <string>
#include <vector>

#include "common/character_info.hpp"
#include "core/audio.hpp"
#include "core/engine.hpp"
#include "core/object.hpp"
#include "core/render.hpp"

namespace home {

class HomeManager;

class FeedManager : public core::Behaviour {
  public:
    core::Ref<HomeManager> homeManager;
    core::Ref<core::GameObject> feedButton;    // its control calls Feed
    core::Ref<core::GameObject> nextFeedText;  // the countdown panel
    core::Ref<core::Label> timerText;
    core::Ref<core::AudioSource> feedSound, eatSound, tapSound;
    const common::CharacterInfo* info = nullptr;
    core::Template foodAnimToSpawn;
    std::vector<core::Ref<core::GameObject>> spawnPoints;  // in dropping order

    // Sets the period by the owned count and reloads the last feeding; before the first catch
    // the timer stays off.
    void Start() override;
    // Shows the feed button when the period is over (handing out its coins once), else the
    // countdown.
    void Update() override;

    // The feed button.
    void Feed();
    // Reloads the last feeding moment and the time since.
    void setTimer();

    // "1h 30m 09s": hours only from an hour, minutes only from a minute.
    static std::string CountdownText(float secondsLeft);

    float feedInterval() const { return feedInterval_; }
    // Seconds between feedings for a garden of `owned` creatures.
    static float FeedInterval(int owned);
    static constexpr float kLongestInterval = 10800;

  private:
    core::Sequence FeedTime();
    // Ticks since the last feeding; a saved moment ahead of the clock restarts the period now.
    uint64_t Elapsed();

    uint64_t storeTime_ = 0;
    float feedInterval_ = kLongestInterval;
    float totalSec_ = 0;
    float secLeft_ = 0;
    uint64_t diff_ = 0;
};

}  // namespace home
