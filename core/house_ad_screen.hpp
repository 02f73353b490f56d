#pragma once

// A house advertisement on screen: its card over everything, kept across scenes, the countdown
// on its label, and its close control shown once the countdown is over. The live provider and a
// replay's playback both show cards this way, so a replay looks and answers as the run did.

#include <functional>

#include "core/ads.hpp"
#include "core/object.hpp"
#include "core/render.hpp"

namespace core {

class Engine;

class HouseAdScreen {
  public:
    explicit HouseAdScreen(Engine& engine) : engine_(engine) {}
    ~HouseAdScreen() { Close(); }
    HouseAdScreen(const HouseAdScreen&) = delete;
    HouseAdScreen& operator=(const HouseAdScreen&) = delete;

    // Builds the card with a countdown of `seconds`; `onCloseTapped` is called for a tap on its
    // close control or anywhere else on it (a keyboard or a pad taps the centre).
    void Open(const HouseAdCard& card, float seconds, std::function<void()> onCloseTapped);
    // Counts the countdown down by real (unscaled) time.
    void Tick(float unscaledSeconds);
    // Takes the card away.
    void Close();

    bool open() const { return cardRoot_ != nullptr; }
    bool countingDown() const { return open() && remaining_ > 0; }
    // Whole seconds left, as the label shows them; 0 once it may be closed.
    int secondsLeft() const;

  private:
    Engine& engine_;
    Ref<GameObject> cardRoot_;
    Ref<Label> countdownText_;
    Ref<GameObject> closeControl_;
    float remaining_ = 0;
};

}  // namespace core
