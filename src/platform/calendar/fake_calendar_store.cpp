/*
 * Plays a calendar store from values a test sets, and counts what is asked of it. The mutex guards
 * the status, the events and the fetch and release counts, so events may be read on another
 * thread; the callbacks and the request count are used without it, on the main thread. An access
 * request may turn the status into the prepared answer, which later reads then go by.
 */
#include "platform/calendar/fake_calendar_store.hpp"

#include <stdexcept>

namespace brindlery::platform::calendar {

void FakeCalendarStore::setStatus(AuthorizationStatus s) {
    std::lock_guard lock(mutex_);
    status_ = s;
}

void FakeCalendarStore::setEvents(std::vector<Event> events) {
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
}

std::size_t FakeCalendarStore::fetches() const {
    std::lock_guard lock(mutex_);
    return fetches_;
}

std::size_t FakeCalendarStore::releases() const {
    std::lock_guard lock(mutex_);
    return releases_;
}

void FakeCalendarStore::change() {
    // A callback may unsubscribe, which would break a loop over the live map; the lookup skips
    // those an earlier callback removed.
    const auto copy = callbacks_;
    for (const auto& [id, cb] : copy) {
        if (callbacks_.count(id) != 0) cb();
    }
}

AuthorizationStatus FakeCalendarStore::authorizationStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

runtime::Task<bool> FakeCalendarStore::requestFullAccess() {
    ++requests;
    std::weak_ptr<char> life = life_;
    if (rt_ != nullptr && delay.count() > 0) co_await rt_->sleep(delay);
    // The store may be gone after the sleep, so no member is read before this check.
    if (life.expired()) co_return false;
    if (requestFails) throw std::runtime_error("La demande d’accès au calendrier a échoué.");
    std::lock_guard lock(mutex_);
    // A denied or restricted status stays as it is.
    if (status_ == AuthorizationStatus::notDetermined || status_ == AuthorizationStatus::writeOnly) status_ = answer;
    co_return status_ == AuthorizationStatus::fullAccess;
}

std::vector<Event> FakeCalendarStore::events(Date from, Date to) {
    std::lock_guard lock(mutex_);
    // Counted before the access check, so a refused read counts too.
    ++fetches_;
    std::vector<Event> out;
    if (status_ != AuthorizationStatus::fullAccess) return out;
    for (const auto& e : events_) {
        // Events without dates are handed out too: the reader must pass over them itself.
        if (e.startDate && e.endDate && !(*e.startDate < to && (*e.endDate > from || *e.startDate >= from))) continue;
        out.push_back(e);
    }
    return out;
}

void FakeCalendarStore::release() {
    std::lock_guard lock(mutex_);
    ++releases_;
}

runtime::Subscription FakeCalendarStore::subscribeChanges(std::function<void()> callback) {
    const auto id = next_++;
    callbacks_.emplace(id, std::move(callback));
    return runtime::Subscription([weak = std::weak_ptr<char>(life_), this, id] {
        if (!weak.expired()) callbacks_.erase(id);
    });
}

}  // namespace brindlery::platform::calendar
