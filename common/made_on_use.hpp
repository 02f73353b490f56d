#pragma once

// A list whose entries are made by their first reader, each once and from any thread: most of
// the creature catalogue's pictures are never shown in a session, so a start waits for none of
// them. Copies share the entries, so an entry is one object through every copy of the list.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace common {

template <class T>
class MadeOnUse {
  public:
    // An entry that `make` makes when it is first read.
    void Add(std::function<T()> make) { state_->entries.emplace_back(std::move(make)); }

    const T& operator[](std::size_t i) const {
        Entry& e = state_->entries[i];
        std::call_once(e.once, [&e] {
            e.value = e.make();
            e.make = nullptr;
        });
        return e.value;
    }
    const T& at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("no such entry");
        return (*this)[i];
    }
    std::size_t size() const { return state_->entries.size(); }

  private:
    struct Entry {
        explicit Entry(std::function<T()> make) : make(std::move(make)) {}
        std::once_flag once;
        std::function<T()> make;
        T value{};
    };
    struct State {
        std::deque<Entry> entries;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace common
