/*
 * Passes each call on to the wrapped store and raises a flag on the calls that can alter it, so
 * reading leaves the flag alone. A caller polls TakeChanged, which also clears the flag. The flag
 * says that a write was asked for, not that the stored value now differs.
 */
#include "app/change_tracking_store.hpp"

namespace app {

bool ChangeTrackingStore::TakeChanged() {
    bool changed = changed_;
    // Cleared on reading: after one SetInt the first call returns true and the next returns false.
    changed_ = false;
    return changed;
}

bool ChangeTrackingStore::HasKey(const std::string& key) const {
    return inner_.HasKey(key);
}

int ChangeTrackingStore::GetInt(const std::string& key, int defaultValue) const {
    return inner_.GetInt(key, defaultValue);
}

void ChangeTrackingStore::SetInt(const std::string& key, int value) {
    inner_.SetInt(key, value);
    changed_ = true;
}

std::string ChangeTrackingStore::GetString(const std::string& key,
                                           const std::string& defaultValue) const {
    return inner_.GetString(key, defaultValue);
}

void ChangeTrackingStore::SetString(const std::string& key, const std::string& value) {
    inner_.SetString(key, value);
    changed_ = true;
}

void ChangeTrackingStore::DeleteKey(const std::string& key) {
    inner_.DeleteKey(key);
    changed_ = true;
}

std::vector<std::pair<std::string, ChangeTrackingStore::Value>> ChangeTrackingStore::All() const {
    return inner_.All();
}

std::vector<std::string> ChangeTrackingStore::PendingKeys() const {
    return inner_.PendingKeys();
}

std::string ChangeTrackingStore::PendingReason() const {
    return inner_.PendingReason();
}

void ChangeTrackingStore::RetryPending() {
    // Only a retry that had something to save touches the disk.
    if (!inner_.PendingKeys().empty()) changed_ = true;
    inner_.RetryPending();
}

}  // namespace app
