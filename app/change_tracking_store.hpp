#pragma once

// A progress store that remembers whether anything was written through it, so the page can
// copy the save to the browser's storage once a frame after a change, and never when nothing
// changed.

#include "core/progress_store.hpp"

namespace app {

class ChangeTrackingStore final : public core::ProgressStore {
  public:
    // `inner` must outlive this.
    explicit ChangeTrackingStore(core::ProgressStore& inner) : inner_(inner) {}

    // True when a write (or a retry of pending ones) went through since the last call.
    bool TakeChanged();

    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key,
                          const std::string& defaultValue = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::vector<std::pair<std::string, Value>> All() const override;
    std::vector<std::string> PendingKeys() const override;
    std::string PendingReason() const override;
    void RetryPending() override;

  private:
    core::ProgressStore& inner_;
    bool changed_ = false;
};

}  // namespace app
