#pragma once
// A calendar store for tests: the access status, the user's answer to the access request, the
// events and the change signal are driven by the test; fetches and requests are counted.

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::calendar {

class FakeCalendarStore final : public CalendarStore {
public:
    // Without a runtime the access request answers at once; with one it answers after `delay`.
    explicit FakeCalendarStore(runtime::Runtime* rt = nullptr) : rt_(rt) {}

    // What a request while undetermined or write-only turns the status into.
    AuthorizationStatus answer = AuthorizationStatus::fullAccess;
    // The request fails with this error (the status stays as it is).
    bool requestFails = false;
    runtime::Duration delay{};

    void setStatus(AuthorizationStatus s);
    void setEvents(std::vector<Event> events);
    std::size_t fetches() const;
    std::size_t releases() const;
    std::size_t requests = 0;
    // The calendars changed: subscribers are told at once, on the calling (main) thread.
    void change();

    AuthorizationStatus authorizationStatus() const override;
    runtime::Task<bool> requestFullAccess() override;
    std::vector<Event> events(Date from, Date to) override;
    void release() override;
    runtime::Subscription subscribeChanges(std::function<void()> callback) override;
    std::size_t subscriberCount() const { return callbacks_.size(); }

private:
    runtime::Runtime* rt_;
    mutable std::mutex mutex_;
    AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
    std::vector<Event> events_;
    std::size_t fetches_ = 0;
    std::size_t releases_ = 0;
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace brindlery::platform::calendar
