#pragma once
// Stores the screens watch. Assigning a published field notifies every subscriber synchronously
// on the calling (main) queue; the window only marks itself dirty and renders once later, so a burst
// of assignments costs one render.
//
// Subscriptions are tokens: dropping the token ends the subscription, and a token that outlives its
// store is harmless.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/observe/observable.hpp"
#include "ui/binding.hpp"

namespace brindlery::ui {

// The view layer watches the same stores and signals as the layers below it.
using Subscription = platform::observe::Subscription;
template <class... Args>
using Signal = platform::observe::Signal<Args...>;
using Observable = platform::observe::Observable;

// A stream of values the screens react to with on-receive.
template <class T>
using Publisher = Signal<T>;

// A field of an Observable whose assignment notifies the owner's subscribers. Reading is free.
template <class T>
class Published {
public:
    Published(Observable* owner, T initial = T{}) : owner_(owner), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    Published& operator=(T v) {
        set(std::move(v));
        return *this;
    }
    void set(T v) {
        value_ = std::move(v);
        owner_->notify();
    }
    const T& get() const noexcept { return value_; }
    const T& operator*() const noexcept { return value_; }
    const T* operator->() const noexcept { return &value_; }
    operator const T&() const noexcept { return value_; }

private:
    Observable* owner_;
    T value_;
};

template <class T>
Binding<T> bind(Published<T>& field) {
    return Binding<T>([&field] { return field.get(); }, [&field](T v) { field.set(std::move(v)); });
}

}  // namespace brindlery::ui
