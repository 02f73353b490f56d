/*
 * Lends database connections to threads, with one mutex over both kinds. Acquire and AcquireReader
 * go through Take, which hands out an idle store or opens another while there is room, and the
 * lease's destructor sends it back through Return. In each Slots, open counts lent and idle stores
 * together.
 */
#include "server/store_pool.hpp"

namespace server {

StorePool::StorePool(std::string url, int size, int readers) : url_(std::move(url)) {
    writers_.size = size < 1 ? 1 : size;
    readers_.readOnly = true;
    readers_.size = readers < 1 ? 1 : readers;
    sharedReads_ = readers < 1 || PrivateToEachConnection(url_);
    writers_.idle.push_back(std::make_unique<Store>(OpenDb(url_)));
    writers_.open = 1;
}

StorePool::Lease::~Lease() {
    if (!pool_) return;
    // Left by an error: the connection may be broken, so a fresh one takes its place.
    if (std::uncaught_exceptions() > exceptions_) store_.reset();
    pool_->Return(*slots_, std::move(store_));
}

StorePool::Lease StorePool::Acquire() {
    return Take(writers_);
}

StorePool::Lease StorePool::AcquireReader() {
    return Take(sharedReads_ ? writers_ : readers_);
}

StorePool::Lease StorePool::Take(Slots& slots) {
    std::unique_lock lock(mutex_);
    slots.freed.wait(lock, [&slots] { return !slots.idle.empty() || slots.open < slots.size; });
    if (!slots.idle.empty()) {
        auto store = std::move(slots.idle.back());
        slots.idle.pop_back();
        return Lease(*this, slots, std::move(store));
    }
    // The place is counted before the lock is let go, so two threads cannot both open the last
    // one. Connecting runs unlocked, and a failure gives the place back.
    ++slots.open;
    lock.unlock();
    try {
        std::unique_ptr<Store> store =
            slots.readOnly ? std::make_unique<Store>(OpenDb(url_, {.readOnly = true}),
                                                     StoreOptions{.migrate = false})
                           : std::make_unique<Store>(OpenDb(url_));
        return Lease(*this, slots, std::move(store));
    } catch (...) {
        lock.lock();
        --slots.open;
        slots.freed.notify_one();
        throw;
    }
}

void StorePool::Return(Slots& slots, std::unique_ptr<Store> store) {
    std::lock_guard lock(mutex_);
    if (store) {
        slots.idle.push_back(std::move(store));
    } else {
        // With size 2 and both open, dropping one leaves 1, so a waiter may open a fresh
        // connection.
        --slots.open;
    }
    slots.freed.notify_one();
}

}  // namespace server
