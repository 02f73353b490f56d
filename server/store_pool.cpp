#include "server/store_pool.hpp"

namespace server {

StorePool::StorePool(std::string url, int size) : url_(std::move(url)), size_(size < 1 ? 1 : size) {
    idle_.push_back(std::make_unique<Store>(OpenDb(url_)));
    open_ = 1;
}

StorePool::Lease::~Lease() {
    if (!pool_) return;
    // Left by an error: the connection may be broken, so a fresh one takes its place.
    if (std::uncaught_exceptions() > exceptions_) store_.reset();
    pool_->Return(std::move(store_));
}

StorePool::Lease StorePool::Acquire() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty() || open_ < size_; });
    if (!idle_.empty()) {
        auto store = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(store));
    }
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<Store>(OpenDb(url_)));
    } catch (...) {
        lock.lock();
        --open_;
        freed_.notify_one();
        throw;
    }
}

void StorePool::Return(std::unique_ptr<Store> store) {
    std::lock_guard lock(mutex_);
    if (store) {
        idle_.push_back(std::move(store));
    } else {
        --open_;
    }
    freed_.notify_one();
}

}  // namespace server
