/*
 * Turns content ratings into names and supplies an advertisement that never loads, answering each
 * load or show through the subscriber's failure callback.
 */
#include "core/ads.hpp"

namespace core {

const char* AdContentRatingName(AdContentRating rating) {
    switch (rating) {
        case AdContentRating::General:
            return "general";
        case AdContentRating::Teen:
            return "teen";
        case AdContentRating::Mature:
            return "mature";
    }
    // A value outside the enum gets the least mature rating.
    return "general";
}

namespace {

class NoAd final : public RewardedAd {
  public:
    void Subscribe(AdEvents events) override { events_ = std::move(events); }
    void Load() override {
        // Runs before Load returns, so a caller must subscribe first or the failure goes unheard.
        if (events_.failedToLoad) events_.failedToLoad("no advertisement service");
    }
    bool IsLoaded() const override { return false; }
    void Show() override {
        if (events_.failedToShow) events_.failedToShow("no advertisement service");
    }

  private:
    AdEvents events_;
};

}  // namespace

std::unique_ptr<RewardedAd> NullAdProvider::CreateRewardedAd(const std::string&) {
    return std::make_unique<NoAd>();
}

}  // namespace core
