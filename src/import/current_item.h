#pragma once

#include "records/person.h"

#include <memory>

namespace korvel {

// The address or document that the following values of a file fill. It is owned here until
// it joins a person's list; from then on it is only pointed at, and it stays current (still
// filled by later values) until the next one starts. One that never joins is discarded with
// the reader state.
template <class T>
class CurrentItem {
  public:
    using Add = T& (TPerson::*)(std::unique_ptr<T>);

    T* get() const noexcept { return current_; }
    bool isPending() const noexcept { return pending_ != nullptr; }

    // A new, empty item becomes current; a pending one that never joined is dropped.
    T& start() {
        pending_ = std::make_unique<T>();
        current_ = pending_.get();
        holder_ = nullptr;
        return *current_;
    }

    // Hands a pending item to `person` (with `add`, e.g. &TPerson::AddAddress); one that has
    // joined already stays where it is.
    void joinTo(TPerson& person, Add add) {
        if (pending_) {
            holder_ = &person;
            (person.*add)(std::move(pending_));
        }
    }

    // To be called before `person` is destroyed: its items can no longer be current.
    void forgetItemsOf(const TPerson* person) noexcept {
        if (!pending_ && holder_ == person) {
            current_ = nullptr;
            holder_ = nullptr;
        }
    }

  private:
    std::unique_ptr<T> pending_;
    T* current_ = nullptr;
    const TPerson* holder_ = nullptr;  // who owns current_ once it has joined
};

}  // namespace korvel
