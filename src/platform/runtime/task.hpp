#pragma once
// Tasks: a handle to work that finishes once, with a value or an exception, and can be cancelled.
//
// A function returning `Task<T>` may be a C++20 coroutine. Such a coroutine starts at once, on the
// main queue (creating one elsewhere throws `std::logic_error`), and every `co_await` resumes it on
// the main queue, so it may touch stores freely between awaits. Only tasks can be awaited.
//
// Cancellation is cooperative. `task.cancel()` raises the task's token; inside a coroutine or a
// background job, `checkCancellation()` throws `Cancelled` once it is raised. Sleeps and coroutines
// created while a task runs inherit its cancellation (a sleep then ends at once with `Cancelled`);
// background jobs and serial-queue jobs are detached and do not. A task cancelled before its job
// started ends with `Cancelled` without running it. A task whose producer goes away unfinished (the
// runtime shutting down) also ends with `Cancelled`.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/runtime/cancel.hpp"
#include "platform/runtime/main_queue.hpp"
#include "platform/runtime/runtime_issue.hpp"

namespace brindlery::platform::runtime {

template <class T>
class Task;

// Whether the running task (coroutine or background job) was asked to stop.
bool isCancelled();
// Throws `Cancelled` if the running task was asked to stop.
void checkCancellation();

namespace detail {

// The token of the task running on this thread, or null.
const CancelToken* currentToken();
const CancelToken* exchangeCurrentToken(const CancelToken* token);

std::shared_ptr<MainCore> requireMain(const char* what);

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

class StateBase {
public:
    virtual ~StateBase() = default;

    bool finished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }

    // Runs `fn` on the finishing thread once the task finished, at once if it already has.
    // Continuations only post work; they never resume anything in place.
    void onFinished(std::function<void()> fn) {
        {
            std::lock_guard lock(mutex_);
            if (!finished_) {
                continuations_.push_back(std::move(fn));
                return;
            }
        }
        fn();
    }

    bool fail(std::exception_ptr error) {
        return finish([&] { error_ = std::move(error); });
    }

    // Keeps a cancellation link alive until the task finishes.
    void keep(CancelRegistration registration) {
        std::unique_lock lock(mutex_);
        if (!finished_) links_.push_back(std::move(registration));
        // otherwise the registration is dropped after the lock is released
        lock.unlock();
    }

    CancelSource cancel;

protected:
    template <class Store>
    bool finish(Store&& store) {
        std::vector<std::function<void()>> continuations;
        std::vector<CancelRegistration> links;
        {
            std::lock_guard lock(mutex_);
            if (finished_) return false;
            store();
            finished_ = true;
            continuations.swap(continuations_);
            links.swap(links_);
        }
        links.clear();
        for (auto& c : continuations) c();
        return true;
    }

    void rethrowIfFailed() const {
        if (error_) std::rethrow_exception(error_);
    }

    void requireFinished() const {
        if (!finished()) throw std::logic_error("La tâche n’est pas terminée.");
    }

    mutable std::mutex mutex_;
    bool finished_ = false;
    std::exception_ptr error_;
    std::vector<std::function<void()>> continuations_;
    std::vector<CancelRegistration> links_;
};

template <class T>
class State final : public StateBase {
public:
    bool succeed(Stored<T> value) {
        return finish([&] { value_.emplace(std::move(value)); });
    }

    T copy() const {
        requireFinished();
        rethrowIfFailed();
        if constexpr (!std::is_void_v<T>) return *value_;
    }

    T take() {
        requireFinished();
        rethrowIfFailed();
        if constexpr (!std::is_void_v<T>) return std::move(*value_);
    }

private:
    std::optional<Stored<T>> value_;
};

// A new task state; `inherit` links it to the cancellation of the task running on this thread.
template <class T>
std::shared_ptr<State<T>> makeState(bool inherit) {
    auto state = std::make_shared<State<T>>();
    if (inherit) {
        if (auto parent = currentToken()) {
            std::weak_ptr<State<T>> weak = state;
            state->keep(parent->onCancel([weak] {
                if (auto s = weak.lock()) s->cancel.cancel();
            }));
        }
    }
    return state;
}

// The producer's side of a task: if it is dropped unfinished, the task ends with `Cancelled`.
template <class T>
class Completer {
public:
    explicit Completer(std::shared_ptr<State<T>> state) : state_(std::move(state)) {}
    Completer(const Completer&) = delete;
    Completer& operator=(const Completer&) = delete;
    ~Completer() {
        if (state_) state_->fail(std::make_exception_ptr(Cancelled()));
    }

    State<T>& state() { return *state_; }
    void succeed(Stored<T> value) { std::exchange(state_, nullptr)->succeed(std::move(value)); }
    void fail(std::exception_ptr error) { std::exchange(state_, nullptr)->fail(std::move(error)); }

private:
    std::shared_ptr<State<T>> state_;
};

template <class F>
using JobResult = std::conditional_t<std::is_invocable_v<F&, const CancelToken&>,
                                     std::invoke_result<F&, const CancelToken&>, std::invoke_result<F&>>;

// Runs a job for its task on the calling thread, unless the task was cancelled first.
template <class T, class F>
void runJob(Completer<T>& completer, F& fn) {
    auto& state = completer.state();
    auto token = state.cancel.token();
    if (token.cancelled()) {
        completer.fail(std::make_exception_ptr(Cancelled()));
        return;
    }
    auto previous = exchangeCurrentToken(&token);
    try {
        auto call = [&]() -> T {
            if constexpr (std::is_invocable_v<F&, const CancelToken&>) return fn(token);
            else return fn();
        };
        if constexpr (std::is_void_v<T>) {
            call();
            exchangeCurrentToken(previous);
            completer.succeed({});
        } else {
            auto value = call();
            exchangeCurrentToken(previous);
            completer.succeed(std::move(value));
        }
    } catch (...) {
        exchangeCurrentToken(previous);
        completer.fail(std::current_exception());
    }
}

// What a resumption needs of a coroutine frame, whatever its result type.
class Frame {
public:
    // Entering makes this frame's token the current one; leaving restores the one before.
    void enter() noexcept { saved_ = exchangeCurrentToken(&token_); }
    void leave() noexcept { exchangeCurrentToken(saved_); }
    const std::weak_ptr<MainCore>& main() const { return main_; }

protected:
    std::weak_ptr<MainCore> main_;
    CancelToken token_;
    const CancelToken* saved_ = nullptr;
};

// Owns a suspended coroutine until it is resumed; destroys it if it never is.
class Resumer {
public:
    Resumer(std::coroutine_handle<> handle, Frame* frame) : handle_(handle), frame_(frame) {}
    Resumer(const Resumer&) = delete;
    Resumer& operator=(const Resumer&) = delete;
    ~Resumer() {
        if (handle_) handle_.destroy();
    }
    void resume() {
        auto handle = std::exchange(handle_, nullptr);
        frame_->enter();
        handle.resume();
    }

private:
    std::coroutine_handle<> handle_;
    Frame* frame_;
};

template <class U, bool Move>
class Awaiter {
public:
    explicit Awaiter(std::shared_ptr<State<U>> state) : state_(std::move(state)) {
        if (!state_) throw std::logic_error("Tâche vide attendue.");
    }
    bool await_ready() const { return state_->finished(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) {
        Frame& frame = handle.promise();
        frame.leave();
        auto resumer = std::make_shared<Resumer>(handle, &frame);
        state_->onFinished([main = frame.main(), resumer] {
            if (auto m = main.lock()) m->post([resumer] { resumer->resume(); });
        });
    }
    U await_resume() {
        if constexpr (Move) return state_->take();
        else return state_->copy();
    }

private:
    std::shared_ptr<State<U>> state_;
};

template <class T>
class PromiseBase : public Frame {
public:
    PromiseBase() : state_(makeState<T>(true)) {
        main_ = requireMain("Une tâche asynchrone doit être lancée depuis la file principale.");
        token_ = state_->cancel.token();
    }
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    // A frame destroyed before its end (never resumed) still ends its task.
    ~PromiseBase() { state_->fail(std::make_exception_ptr(Cancelled())); }

    Task<T> get_return_object() { return Task<T>(state_); }

    struct Start {
        PromiseBase* promise;
        bool await_ready() noexcept {
            promise->enter();
            return true;
        }
        void await_suspend(std::coroutine_handle<>) noexcept {}
        void await_resume() noexcept {}
    };
    struct End {
        PromiseBase* promise;
        bool await_ready() noexcept {
            promise->leave();
            return true;
        }
        void await_suspend(std::coroutine_handle<>) noexcept {}
        void await_resume() noexcept {}
    };
    Start initial_suspend() noexcept { return {this}; }
    End final_suspend() noexcept { return {this}; }
    void unhandled_exception() { state_->fail(std::current_exception()); }

    template <class U>
    Awaiter<U, false> await_transform(const Task<U>& task) {
        return Awaiter<U, false>(task.state_);
    }
    template <class U>
    Awaiter<U, true> await_transform(Task<U>&& task) {
        return Awaiter<U, true>(std::move(task.state_));
    }

protected:
    std::shared_ptr<State<T>> state_;
};

template <class T>
class Promise final : public PromiseBase<T> {
public:
    void return_value(T value) { this->state_->succeed(std::move(value)); }
};

template <>
class Promise<void> final : public PromiseBase<void> {
public:
    void return_void() { state_->succeed({}); }
};

}  // namespace detail

template <class T>
class Task {
public:
    using promise_type = detail::Promise<T>;
    using value_type = T;

    // An empty handle; only assignment and `valid()` may be used on it.
    Task() = default;
    explicit Task(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}

    bool valid() const { return static_cast<bool>(state_); }
    bool done() const { return state_ && state_->finished(); }
    // Asks the task to stop; it ends when its work notices, or at once for a sleep or a task
    // whose job had not started.
    void cancel() const {
        if (state_) state_->cancel.cancel();
    }
    bool cancelRequested() const { return state_ && state_->cancel.cancelled(); }

    // The value, or the task's exception rethrown. The task must be done (`std::logic_error`).
    T result() const& { return require().copy(); }
    T result() && { return require().take(); }

    // Runs `fn` with this task on the main queue once it is done. Called on the main thread.
    void whenDone(std::function<void(const Task&)> fn) const {
        auto main = detail::requireMain("Une suite de tâche doit être donnée depuis la file principale.");
        auto& state = require();
        state.onFinished([weak = std::weak_ptr<detail::MainCore>(main), fn = std::move(fn), s = state_] {
            if (auto m = weak.lock()) m->post([fn, s] { fn(Task(s)); });
        });
    }

private:
    template <class>
    friend class detail::PromiseBase;

    detail::State<T>& require() const {
        if (!state_) throw std::logic_error("Tâche vide.");
        return *state_;
    }

    std::shared_ptr<detail::State<T>> state_;
};

}  // namespace brindlery::platform::runtime
