#include "home/feed_manager.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/save_keys.hpp"
#include "common/saved_count.hpp"
#include "core/progress_store.hpp"
#include "home/character_movement.hpp"
#include "home/home_manager.hpp"

namespace home {

namespace {

void SetActive(const core::Ref<core::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void Play(const core::Ref<core::AudioSource>& sound) {
    if (sound) sound->Play();
}

// A saved value in a warning: its start only, so an edited value of any size costs the log a
// line, cut where a character begins.
std::string Excerpt(const std::string& value) {
    constexpr size_t kShown = 24;
    if (value.size() <= kShown) return value;
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return value.substr(0, cut) + "\u2026 (" + std::to_string(value.size()) + " bytes)";
}

float WholeSeconds(uint64_t ticks) {
    return static_cast<float>(ticks / core::GameClock::kTicksPerSecond);
}

}  // namespace

std::string FeedManager::CountdownText(float secondsLeft) {
    std::string out;
    // A period long over (a garden never fed counts from the year 1) reads as none left, and
    // every count below stays within an int.
    float left = std::clamp(secondsLeft, 0.0f, 1e9f);
    if (left >= 3600) {
        int h = static_cast<int>(left) / 3600;
        out += std::to_string(h) + "h ";
        left -= static_cast<float>(h * 3600);
    }
    char part[16];
    if (left >= 60) {
        std::snprintf(part, sizeof part, "%02dm ", static_cast<int>(left) / 60);
        out += part;
    }
    std::snprintf(part, sizeof part, "%02ds", static_cast<int>(left) % 60);
    return out + part;
}

float FeedManager::FeedInterval(int owned) {
    struct Rule {
        int upTo;  // creatures owned
        float seconds;
    };
    // The bigger the garden, the longer it stays fed.
    static constexpr Rule kIntervals[] = {{2, 1800}, {4, 3600}, {7, 7200}};
    for (const Rule& r : kIntervals)
        if (owned <= r.upTo) return r.seconds;
    return kLongestInterval;
}

void FeedManager::Start() {
    core::ProgressStore& store = engine().store();
    int owned = 0;
    int count = info ? info->Count() : 0;
    for (int i = 0; i < count; ++i)
        if (store.HasKey(keys::Character(i))) ++owned;
    feedInterval_ = FeedInterval(owned);

    if (!store.HasKey(keys::kFedTime) &&
        store.GetInt(keys::kNarration) == keys::narration::kNewPlayer) {
        // Nothing to feed before the first catch.
        SetActive(nextFeedText, false);
        SetActive(feedButton, false);
        SetEnabled(false);
    } else if (store.HasKey(keys::kFedTime)) {
        setTimer();
    }
}

void FeedManager::setTimer() {
    core::ProgressStore& store = engine().store();
    std::string saved = store.GetString(keys::kFedTime);
    uint64_t ticks = 0;
    auto [end, ec] = std::from_chars(saved.data(), saved.data() + saved.size(), ticks);
    if (ec != std::errc() || end != saved.data() + saved.size() || saved.empty()) {
        // Not a moment the game wrote: as if never fed, so the feed is there at once.
        engine().log().Warning("FedTime \"" + Excerpt(saved) +
                               "\" is not a tick count; treating the garden as never fed.");
        ticks = 0;
    }
    storeTime_ = ticks;
    diff_ = Elapsed();
    totalSec_ = WholeSeconds(diff_);
}

uint64_t FeedManager::Elapsed() {
    uint64_t now = engine().clock().LocalTicks();
    if (now < storeTime_) {
        // The clock was set back: count the period again from now rather than wrapping round
        // into "fed long ago".
        engine().log().Warning("The last feeding lies ahead of the clock; the countdown restarts.");
        storeTime_ = now;
        engine().store().SetString(keys::kFedTime, std::to_string(now));
    }
    return now - storeTime_;
}

void FeedManager::Update() {
    core::ProgressStore& store = engine().store();
    if (totalSec_ >= feedInterval_ ||
        store.GetInt(keys::kNarration) == keys::narration::kFirstCatch) {
        if (feedButton && feedButton->activeSelf()) return;
        SetActive(feedButton, true);
        SetActive(nextFeedText, false);
        if (store.GetInt(keys::kSetupCoinToCollect) == 0 && homeManager) {
            // The period's coins and the mark that they were handed out, in one.
            core::ProgressStore::Transaction handOut(store);
            store.SetInt(keys::kCharacterToCollect,
                         static_cast<int>(homeManager->charactersUnlocked.size()));
            store.SetInt(keys::kTurtleToCollect,
                         static_cast<int>(homeManager->turtlesUnlocked.size()));
            homeManager->setupCoinCollectIndicator();
            store.SetInt(keys::kSetupCoinToCollect, 1);
        }
        return;
    }
    diff_ = Elapsed();
    totalSec_ = WholeSeconds(diff_);
    secLeft_ = feedInterval_ - totalSec_;
    if (timerText) timerText->text = CountdownText(secLeft_);
}

void FeedManager::Feed() {
    Play(tapSound);
    StartSequence(FeedTime());
}

core::Sequence FeedManager::FeedTime() {
    core::ProgressStore& store = engine().store();
    {
        // Everything a feeding gives is saved at the press, as one: quitting or a kill during
        // the animation below, which only shows it, loses nothing of it.
        core::ProgressStore::Transaction feeding(store);
        store.SetString(keys::kFedTime, std::to_string(engine().clock().LocalTicks()));
        store.SetInt(keys::kNarration, keys::narration::kFed);
        // Every owned creature gains a point, in the garden or not.
        int count = info ? info->Count() : 0;
        for (int i = 0; i < count; ++i) {
            std::string key = keys::Character(i);
            if (store.HasKey(key)) store.SetInt(key, common::AddToCount(store.GetInt(key), 1));
        }
        // The next period's coins are handed out afresh.
        store.SetInt(keys::kSetupCoinToCollect, 0);
    }
    setTimer();
    SetActive(feedButton, false);
    SetActive(nextFeedText, false);
    co_await core::Wait(0.5);

    if (homeManager)
        for (const auto& creature : homeManager->characters)
            if (creature) creature->GoToFeedPosition();
    for (const auto& point : spawnPoints) {
        if (point && foodAnimToSpawn) {
            core::GameObject& food = engine().Instantiate(foodAnimToSpawn, point->position());
            food.SetActive(true);
            engine().Destroy(food, 6);
        }
        Play(feedSound);
        co_await core::Wait(0.8);
    }

    Play(eatSound);
    if (homeManager) homeManager->setCharactersSize(true);
    co_await core::Wait(2);
    SetActive(nextFeedText, true);
}

}  // namespace home
