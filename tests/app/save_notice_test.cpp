/*
 * Checks the notice that tells the player a save failed, with an engine running over a store whose
 * writes can be made to fail. A failed write leaves its key pending; the notice, updated by hand
 * after each engine frame, must show the store's reason, ask for retries and go away once nothing
 * is pending. Time passes only in the fixed steps the fixture plays, so the tests can expect exact
 * retry counts.
 */
#include "app/save_notice.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/progress_store.hpp"

namespace app {
namespace {

constexpr float kStep = 1.0f / 60;

// A store whose disk can be made to refuse writes; counts the retries it is asked for.
class FlakyStore final : public core::ProgressStore {
  public:
    bool full = false;
    int retries = 0;

    bool HasKey(const std::string& key) const override { return memory_.HasKey(key); }
    int GetInt(const std::string& key, int defaultValue) const override {
        return memory_.GetInt(key, defaultValue);
    }
    void SetInt(const std::string& key, int value) override {
        // The value reaches memory even when the disk refuses it, so reads return the new value
        // while the key waits as pending.
        memory_.SetInt(key, value);
        Write(key);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue) const override {
        return memory_.GetString(key, defaultValue);
    }
    void SetString(const std::string& key, const std::string& value) override {
        memory_.SetString(key, value);
        Write(key);
    }
    void DeleteKey(const std::string& key) override {
        memory_.DeleteKey(key);
        Write(key);
    }
    std::vector<std::pair<std::string, Value>> All() const override { return memory_.All(); }
    std::vector<std::string> PendingKeys() const override {
        return {pending_.begin(), pending_.end()};
    }
    std::string PendingReason() const override {
        return pending_.empty() ? "" : "the disk is full";
    }
    void RetryPending() override {
        ++retries;
        if (!full) pending_.clear();
    }

  protected:
    // The notice never sees an action half gathered; writes are judged one by one.
    void BeginTransaction() override {}
    void EndTransaction(bool) override {}

  private:
    void Write(const std::string& key) {
        // With the disk working the whole set is emptied, so one good write also clears keys that
        // failed earlier. Setting full back to false clears nothing by itself: the keys stay
        // pending until the next write or retry.
        pending_.insert(key);
        if (!full) pending_.clear();
    }
    core::MemoryStore memory_;
    std::set<std::string> pending_;
};

class SaveNoticeTest : public ::testing::Test {
  protected:
    SaveNoticeTest() {
        engine.RegisterScene(0, "hud",
                             [](core::Engine& e) { e.CreateUiRoot("hud").Add<core::Label>("12"); });
        engine.LoadSceneNow(0);
    }
    void Play(float seconds) {
        // Adding a half rounds to the nearest frame, so a quotient just under 180 still plays 180
        // frames for 3 seconds.
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
            engine.Frame(kStep, {});
            notice.Update(kStep);
        }
    }
    // The UI label drawn last, over all others.
    std::string OnTop() const {
        const auto shown = engine.ShownLabels();
        return shown.empty() ? "" : shown.back()->gameObject().name;
    }
    std::string Shown() const {
        for (core::Label* label : engine.ShownLabels())
            if (label->gameObject().name == "saveNotice") return label->text;
        return "";
    }

    FlakyStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio};
    SaveNotice notice{engine};
};

TEST_F(SaveNoticeTest, WhileEverythingIsSavedThereIsNoNoticeAndNoRetry) {
    // Counted before any frame is played, so even a hidden or empty notice object would show up as
    // a difference.
    const size_t objects = engine.objectCount();
    store.SetInt("CoinCount", 5);
    Play(3);
    EXPECT_EQ(store.retries, 0);
    EXPECT_EQ(engine.objectCount(), objects);
    EXPECT_EQ(Shown(), "");
}

TEST_F(SaveNoticeTest, PendingSavesAreShownAndRetriedEverySecondOfRealTime) {
    store.full = true;
    store.SetInt("Caught", 1);
    engine.clock().timeScale = 0;  // an advertisement holds the game clock
    Play(kStep);
    EXPECT_EQ(Shown(), "Progress can't be saved: the disk is full");
    Play(2.5f);
    // 1 + 150 frames make about 2.52 seconds, past the first and second retry but short of the
    // third.
    EXPECT_EQ(store.retries, 2);
    EXPECT_EQ(Shown(), "Progress can't be saved: the disk is full");

    // The notice is over every scene, the next one too.
    EXPECT_EQ(OnTop(), "saveNotice");
    engine.LoadScene(0);
    Play(kStep);
    EXPECT_EQ(Shown(), "Progress can't be saved: the disk is full");
    EXPECT_EQ(OnTop(), "saveNotice");

    store.full = false;
    Play(1);
    // 212 frames in all, about 3.53 seconds: the third retry falls within this last second and
    // finds the disk working, which empties the pending keys.
    EXPECT_EQ(store.retries, 3);
    EXPECT_TRUE(store.PendingKeys().empty());
    EXPECT_EQ(Shown(), "");
    Play(2);
    EXPECT_EQ(store.retries, 3);
}

}  // namespace
}  // namespace app
