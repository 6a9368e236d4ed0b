#pragma once
// Change notification for the stores and signals of every layer, without any view code.
//
// A subscription is a token: dropping it (or `reset()`) ends the subscription, and a token that
// outlives what it subscribed to is harmless. Callbacks run synchronously on the caller's (main)
// queue; they may subscribe or cancel from inside a delivery: the list is copied before delivering,
// and a callback cancelled meanwhile is skipped.
//
// A store derives from Observable and calls notify() after each assignment of a published field.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace brindlery::platform::observe {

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
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    bool active() const noexcept { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

using Token = Subscription;

// Subscribers of one signal.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(const Args&...)>;

    Subscription subscribe(Callback callback) {
        const std::uint64_t id = state_->next++;
        state_->callbacks.emplace(id, std::make_shared<Callback>(std::move(callback)));
        return Subscription([weak = std::weak_ptr<State>(state_), id] {
            if (auto state = weak.lock()) state->callbacks.erase(id);
        });
    }

    void send(const Args&... args) const {
        const auto copy = state_->callbacks;
        for (const auto& [id, callback] : copy) {
            if (state_->callbacks.count(id) != 0) (*callback)(args...);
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

class Observable {
public:
    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() = default;

    Subscription subscribe(std::function<void()> onChange) {
        return changed_.subscribe([f = std::move(onChange)] { f(); });
    }
    void notify() const { changed_.send(); }

private:
    Signal<> changed_;
};

}  // namespace brindlery::platform::observe
