/*
 * Keeps one current cancel token per thread, which `runJob` and coroutine frames swap in and out
 * around their work, so the cancellation checks need no argument.
 */
#include "platform/runtime/task.hpp"

namespace brindlery::platform::runtime {

namespace detail {

namespace {
thread_local const CancelToken* threadToken = nullptr;
}

const CancelToken* currentToken() { return threadToken; }

const CancelToken* exchangeCurrentToken(const CancelToken* token) { return std::exchange(threadToken, token); }

std::shared_ptr<MainCore> requireMain(const char* what) {
    auto main = currentMain();
    if (!main) throw std::logic_error(what);
    return main->shared_from_this();
}

}  // namespace detail

// Outside a task the token is null and the answer is false.
bool isCancelled() {
    auto token = detail::currentToken();
    return token && token->cancelled();
}

void checkCancellation() {
    if (isCancelled()) throw Cancelled();
}

}  // namespace brindlery::platform::runtime
