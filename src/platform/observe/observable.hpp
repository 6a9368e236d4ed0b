#pragma once
// Change notification for the stores, without any view code: a store derives from Observable and
// calls notify() after each assignment of a published field. Subscribers are called synchronously
// on the caller's (main) queue. A subscription is a token: dropping it ends the subscription, and a
// token that outlives its store is harmless.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace brindlery::platform::observe {

class Token {
public:
    Token() = default;
    explicit Token(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Token(Token&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Token& operator=(Token&& o) noexcept {
        if (this != &o) {
            reset();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    bool active() const noexcept { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

class Observable {
public:
    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() = default;

    Token subscribe(std::function<void()> onChange) {
        const std::uint64_t id = state_->next++;
        state_->callbacks.emplace(id, std::make_shared<std::function<void()>>(std::move(onChange)));
        return Token([weak = std::weak_ptr<State>(state_), id] {
            if (auto state = weak.lock()) state->callbacks.erase(id);
        });
    }

    // Callbacks may subscribe or cancel while being told: the list is copied first, and one
    // cancelled meanwhile is skipped.
    void notify() const {
        const auto copy = state_->callbacks;
        for (const auto& [id, callback] : copy) {
            if (state_->callbacks.count(id) != 0) (*callback)();
        }
    }

private:
    struct State {
        std::uint64_t next = 1;
        std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> callbacks;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace brindlery::platform::observe
