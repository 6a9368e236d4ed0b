#pragma once
// Time zones by IANA name, and the device's current zone.
//
// A TimeZone is an immutable, cheaply copied handle, safe to share between threads. The device
// zone is read at every call, so a change (or a test's override) applies to the next day key.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dates/date.hpp"

namespace brindlery::platform::dates {

class TimeZone {
public:
    // The zone with this IANA identifier ("Europe/Zurich", "UTC", "America/Sao_Paulo").
    // Throws Error<DateIssue>: invalidTimeZoneName for anything that is not shaped like a zone
    // name (paths, dots, spaces, over-long text), unknownTimeZone for a name the database lacks.
    static TimeZone named(std::string_view identifier);
    static TimeZone utc();
    // The host's zone as the system states it now (TZ, else /etc/localtime); UTC when it cannot
    // be told.
    static TimeZone system();

    const std::string& identifier() const;
    // Offset from UTC at that moment, daylight saving included.
    int secondsFromUTC(Date date) const;

    friend bool operator==(const TimeZone& a, const TimeZone& b) { return a.identifier() == b.identifier(); }

    struct Impl;

private:
    explicit TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
    friend struct TimeZoneAccess;
};

// The device's current zone: the override when one is set, else the host's zone.
TimeZone deviceTimeZone();
// Replaces the device zone for the whole process (nullopt goes back to the host's zone).
void setDeviceTimeZone(std::optional<TimeZone> zone);
// The host's zone is detected once and kept while TZ keeps its value; this forgets our copy so
// that the next call detects it again.
void refreshSystemTimeZone();

// Sets the device zone for a scope and restores the previous setting afterwards.
class ScopedDeviceTimeZone {
public:
    explicit ScopedDeviceTimeZone(TimeZone zone);
    ~ScopedDeviceTimeZone();
    ScopedDeviceTimeZone(const ScopedDeviceTimeZone&) = delete;
    ScopedDeviceTimeZone& operator=(const ScopedDeviceTimeZone&) = delete;

private:
    std::optional<TimeZone> previous_;
};

}  // namespace brindlery::platform::dates
