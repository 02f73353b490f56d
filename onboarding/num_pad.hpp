#pragma once

// A gift-code pad: nine digit keys and a close key. After the sixth key the six presses are
// judged against the pad's code, so a wrong digit is never given away early: the right code,
// while the gift is unclaimed, grants it once and reloads the home scene a second later; any
// other six presses close the pad.

#include <functional>
#include <string>

#include "core/object.hpp"
#include "core/render.hpp"

namespace onboarding {

class NumPad : public core::Behaviour {
  public:
    enum class Gift {
        Coins,     // 3000 coins, once ("FreeCoins")
        Creature,  // creature 15, once ("FreePeach")
    };

    Gift gift = Gift::Coins;
    // Six different digits 1 to 9, from the settings; never shown or logged.
    std::string code;
    // Closes the pad's window (the home scene's handler, which also gives the window flag back).
    std::function<void()> close;
    // Shows how many of the six keys are in (never which), when the scene data gives one.
    core::Ref<core::Label> progress;
    int homeSceneIndex = 0;

    static constexpr int kCodeLength = 6;
    static constexpr int kGiftCoins = 3000;
    static constexpr int kGiftCreature = 15;

    // A digit key; the key's picture shows it was pressed.
    void Press(int digit, core::SpriteRenderer* key);
    // The close key.
    void CloseNumPad();
    // Judges the code once six keys are in.
    void Update() override;

    int inputCount() const { return inputCount_; }

  private:
    bool Claimed() const;
    void Grant();
    void ShowProgress();
    core::Sequence Delay();

    int inputCount_ = 0;
    int correctCode_ = 0;
};

}  // namespace onboarding
