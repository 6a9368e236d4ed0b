#pragma once
// Cooperative cancellation. A `CancelSource` requests it once; its `CancelToken`s let work check for
// it (`check()` throws `Cancelled`) or react to it (`onCancel`). Callbacks run on the thread that
// cancels, outside any lock, so they may cancel further sources.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace brindlery::platform::runtime {

namespace detail {
struct CancelCore {
    std::mutex mutex;
    bool cancelled = false;
    std::uint64_t next = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
};
}  // namespace detail

// Ends a callback registration when dropped. A callback already running on another thread may
// still finish after `reset()` returns, so callbacks hold only weak references.
class CancelRegistration {
public:
    CancelRegistration() = default;
    CancelRegistration(std::shared_ptr<detail::CancelCore> core, std::uint64_t id)
        : core_(std::move(core)), id_(id) {}
    CancelRegistration(CancelRegistration&& o) noexcept;
    CancelRegistration& operator=(CancelRegistration&& o) noexcept;
    CancelRegistration(const CancelRegistration&) = delete;
    CancelRegistration& operator=(const CancelRegistration&) = delete;
    ~CancelRegistration() { reset(); }

    void reset();

private:
    std::shared_ptr<detail::CancelCore> core_;
    std::uint64_t id_ = 0;
};

class CancelToken {
public:
    // A token that is never cancelled.
    CancelToken() = default;

    bool cancelled() const;
    // Throws `Cancelled` once cancellation was requested.
    void check() const;
    // Runs `fn` when cancellation is requested, at once if it already was.
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> fn) const;

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<detail::CancelCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::CancelCore> core_;
};

class CancelSource {
public:
    CancelSource() : core_(std::make_shared<detail::CancelCore>()) {}

    CancelToken token() const { return CancelToken(core_); }
    bool cancelled() const { return token().cancelled(); }
    // Idempotent: only the first call runs the callbacks.
    void cancel() const;

private:
    std::shared_ptr<detail::CancelCore> core_;
};

}  // namespace brindlery::platform::runtime
