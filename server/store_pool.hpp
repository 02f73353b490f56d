#pragma once

// Connections to one database shared by the request threads: some for the writers and some that
// only read, so a board read never waits for a connection a writer holds while it queues for
// the write lock. A connection that failed is dropped and a fresh one opened at the next use, so
// a database restart heals by itself.

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/store.hpp"

namespace server {

class StorePool {
  public:
    // Opens the first connection now (migrating the schema); throws DbError when it cannot.
    // `readers` connections only read; with none (or a database in memory, which each
    // connection has to itself) the reads share the writers' connections.
    StorePool(std::string url, int size, int readers);
    StorePool(std::string url, int size) : StorePool(std::move(url), size, size) {}

    // Connections of one kind: opened up to `size`, idle ones kept.
    struct Slots {
        bool readOnly = false;
        int size = 1;
        int open = 0;
        std::condition_variable freed;
        std::vector<std::unique_ptr<Store>> idle;
    };

    class Lease {
      public:
        Lease(StorePool& pool, Slots& slots, std::unique_ptr<Store> store)
            : pool_(&pool),
              slots_(&slots),
              store_(std::move(store)),
              exceptions_(std::uncaught_exceptions()) {}
        Lease(Lease&& other) noexcept
            : pool_(std::exchange(other.pool_, nullptr)),
              slots_(other.slots_),
              store_(std::move(other.store_)),
              exceptions_(other.exceptions_) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        Store& operator*() { return *store_; }
        Store* operator->() { return store_.get(); }
        // The connection misbehaved: close it instead of handing it on.
        void Discard() { store_.reset(); }

      private:
        StorePool* pool_;
        Slots* slots_;
        std::unique_ptr<Store> store_;
        int exceptions_;
    };
    // A connection that may write.
    Lease Acquire();
    // A connection for reads only.
    Lease AcquireReader();

  private:
    friend class Lease;
    Lease Take(Slots& slots);
    void Return(Slots& slots, std::unique_ptr<Store> store);

    std::string url_;
    std::mutex mutex_;
    Slots writers_;
    Slots readers_;
    bool sharedReads_ = false;
};

}  // namespace server
