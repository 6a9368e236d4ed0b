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

#include "ui/binding.hpp"

namespace brindlery::ui {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }
    bool active() const noexcept { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// Subscribers of one signal. Callbacks may subscribe or cancel from inside a delivery: the list is
// copied before delivering, and a cancelled callback is skipped.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(const Args&...)>;

    Subscription subscribe(Callback cb) {
        auto id = state_->next++;
        state_->callbacks.emplace(id, std::make_shared<Callback>(std::move(cb)));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->callbacks.erase(id);
        });
    }

    void send(const Args&... args) const {
        std::map<std::uint64_t, std::shared_ptr<Callback>> copy = state_->callbacks;
        for (auto& [id, cb] : copy) {
            if (state_->callbacks.count(id)) (*cb)(args...);
        }
    }

    std::size_t subscriberCount() const { return state_->callbacks.size(); }

private:
    struct State {
        std::uint64_t next = 1;
        std::map<std::uint64_t, std::shared_ptr<Callback>> callbacks;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A stream of values the screens react to with on-receive.
template <class T>
using Publisher = Signal<T>;

class Observable {
public:
    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() = default;

    Subscription subscribe(std::function<void()> onChange) {
        return changed_.subscribe([f = std::move(onChange)] { f(); });
    }
    // For changes that do not go through a published field.
    void notifyChanged() const { changed_.send(); }

private:
    Signal<> changed_;
};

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
        owner_->notifyChanged();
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
