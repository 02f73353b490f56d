#include "core/house_ad_screen.hpp"

#include <cmath>
#include <string>

#include "core/engine.hpp"

namespace core {

namespace {

GameObject* FindNamed(GameObject& root, const std::string& name) {
    if (root.name == name) return &root;
    for (int i = 0; i < root.childCount(); ++i)
        if (GameObject* found = FindNamed(*root.child(i), name)) return found;
    return nullptr;
}

Button* FindButton(GameObject& root, const std::string& name) {
    if (auto* b = root.Get<Button>(); b && b->name() == name) return b;
    for (int i = 0; i < root.childCount(); ++i)
        if (Button* found = FindButton(*root.child(i), name)) return found;
    return nullptr;
}

}  // namespace

void HouseAdScreen::Open(const HouseAdCard& card, float seconds,
                         std::function<void()> onCloseTapped) {
    Close();
    // Kept across scenes so a load underneath can't take the card away mid-show, and made now
    // so it draws over every control already on screen.
    GameObject& root = engine_.CreateUiRoot("houseAd");
    engine_.KeepAcrossScenes(root);
    engine_.Instantiate(card.card, {}, &root);
    cardRoot_ = &root;
    remaining_ = seconds;
    GameObject* countdown = FindNamed(root, "adCountdownText");
    countdownText_ = countdown ? countdown->Get<Label>() : nullptr;
    closeControl_ = nullptr;
    if (Button* close = FindButton(root, "CloseAd")) {
        close->onClick = onCloseTapped;
        closeControl_ = &close->gameObject();
        closeControl_->SetActive(false);
    }
    // A keyboard or a pad taps the centre: after the countdown any tap closes the card.
    if (Button* rest = FindButton(root, "")) rest->onClick = std::move(onCloseTapped);
    if (countdownText_) countdownText_->text = std::to_string(secondsLeft());
}

void HouseAdScreen::Tick(float unscaledSeconds) {
    if (!countingDown()) return;
    remaining_ -= unscaledSeconds;
    if (remaining_ <= 0) {
        remaining_ = 0;
        if (countdownText_) countdownText_->gameObject().SetActive(false);
        if (closeControl_) closeControl_->SetActive(true);
    } else if (countdownText_) {
        countdownText_->text = std::to_string(secondsLeft());
    }
}

void HouseAdScreen::Close() {
    if (cardRoot_) engine_.Destroy(*cardRoot_);
    cardRoot_ = nullptr;
    remaining_ = 0;
}

int HouseAdScreen::secondsLeft() const {
    if (remaining_ <= 0) return 0;
    return static_cast<int>(std::ceil(remaining_ - 1e-4f));
}

}  // namespace core
