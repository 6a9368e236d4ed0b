/*
 * Keeps a one-way cancelled flag and a list of callbacks in a core that sources, tokens and
 * registrations share. Registering tests the flag and stores the callback under one lock, while
 * cancelling sets the flag and takes the whole list under the same lock. A callback is therefore
 * either taken by the canceller or run at once by its registrant.
 */
#include "platform/runtime/cancel.hpp"

#include <utility>
#include <vector>

#include "platform/runtime/runtime_issue.hpp"

namespace brindlery::platform::runtime {

CancelRegistration::CancelRegistration(CancelRegistration&& o) noexcept
    : core_(std::move(o.core_)), id_(std::exchange(o.id_, 0)) {}

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& o) noexcept {
    if (this != &o) {
        reset();
        core_ = std::move(o.core_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void CancelRegistration::reset() {
    auto core = std::move(core_);
    if (!core) return;
    std::function<void()> dropped;
    {
        std::lock_guard lock(core->mutex);
        auto it = core->callbacks.find(id_);
        if (it != core->callbacks.end()) {
            // Moved out so that the callback's captures are destroyed after the lock is released:
            // their destructors may come back to this core, and its mutex is not recursive.
            dropped = std::move(it->second);
            core->callbacks.erase(it);
        }
    }
    id_ = 0;
}

bool CancelToken::cancelled() const {
    if (!core_) return false;
    std::lock_guard lock(core_->mutex);
    return core_->cancelled;
}

void CancelToken::check() const {
    if (cancelled()) throw Cancelled();
}

CancelRegistration CancelToken::onCancel(std::function<void()> fn) const {
    if (!core_) return {};
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->cancelled) {
            auto id = core_->next++;
            core_->callbacks.emplace(id, std::move(fn));
            return CancelRegistration(core_, id);
        }
    }
    fn();
    return {};
}

void CancelSource::cancel() const {
    std::map<std::uint64_t, std::function<void()>> callbacks;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->cancelled) return;
        core_->cancelled = true;
        callbacks.swap(core_->callbacks);
    }
    for (auto& [id, fn] : callbacks) fn();
}

}  // namespace brindlery::platform::runtime
