#pragma once

// A few connections to one database shared by the request threads. A connection that failed is
// dropped and a fresh one opened at the next use, so a database restart heals by itself.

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
    StorePool(std::string url, int size);

    class Lease {
      public:
        Lease(StorePool& pool, std::unique_ptr<Store> store)
            : pool_(&pool), store_(std::move(store)), exceptions_(std::uncaught_exceptions()) {}
        Lease(Lease&& other) noexcept
            : pool_(std::exchange(other.pool_, nullptr)),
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
        std::unique_ptr<Store> store_;
        int exceptions_;
    };
    Lease Acquire();

  private:
    friend class Lease;
    void Return(std::unique_ptr<Store> store);

    std::string url_;
    int size_;
    int open_ = 0;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Store>> idle_;
};

}  // namespace server
