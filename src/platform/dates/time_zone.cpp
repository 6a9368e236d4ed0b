/*
 * Builds time zone handles from ICU zones and decides which one counts as the device's. Named and
 * detected zones both pass through adopt(), which pairs the ICU object with its identifier; a zone
 * ICU reports as unknown becomes an error for a name and UTC for the host. The device zone is an
 * override or else a cached detection, held in one process-wide state behind a mutex.
 */
#include "platform/dates/time_zone.hpp"

#include <cstdlib>
#include <mutex>

#include <unicode/unistr.h>

#include "platform/base/error.hpp"
#include "platform/dates/date_issue.hpp"
#include "platform/dates/icu_access.hpp"

namespace brindlery::platform::dates {

namespace {

constexpr std::string_view unknownID = "Etc/Unknown";

// IANA names are ASCII words joined by '/', with '_', '-' and '+' inside ("Etc/GMT+5",
// "America/Port-au-Prince"); ':' appears in offset names such as "GMT+05:30". Dots never appear, so
// refusing them (and leading, trailing or doubled slashes) keeps any path out.
bool wellFormedZoneName(std::string_view name) {
    // The empty check comes first because front() and back() need at least one character.
    if (name.empty() || name.size() > 64) return false;
    if (name.front() == '/' || name.back() == '/') return false;
    char previous = '\0';
    for (const char c : name) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '_' && c != '-' && c != '+' && c != '/' && c != ':') return false;
        if (c == '/' && previous == '/') return false;
        previous = c;
    }
    return true;
}

// Takes ownership of `zone`, which must not be null. The identifier kept is the one ICU reports,
// and zones are compared by it.
std::shared_ptr<const TimeZone::Impl> adopt(icu::TimeZone* zone) {
    auto impl = std::make_shared<TimeZone::Impl>();
    impl->zone.reset(zone);
    icu::UnicodeString id;
    impl->identifier = detail::utf8(zone->getID(id));
    return impl;
}

// The mutex guards the other three fields; host and hostTZ are filled and cleared together.
struct DeviceState {
    std::mutex mutex;
    std::optional<TimeZone> override;
    // The host's zone and the TZ value it was detected under.
    std::optional<TimeZone> host;
    std::optional<std::string> hostTZ;
};

DeviceState& device() {
    static DeviceState state;
    return state;
}

// Unset and empty are different answers. The text is copied because a later change of the
// environment may invalidate getenv's pointer.
std::optional<std::string> currentTZ() {
    const char* value = std::getenv("TZ");
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

TimeZone TimeZone::named(std::string_view identifier) {
    if (!wellFormedZoneName(identifier)) throw Error<DateIssue>(DateIssue::invalidTimeZoneName);
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(detail::unicode(identifier));
    if (zone == nullptr) throw Error<DateIssue>(DateIssue::unknownTimeZone);
    auto impl = adopt(zone);
    // ICU answers an unknown name with its "unknown" zone (UTC rules) instead of failing.
    if (impl->identifier == unknownID) throw Error<DateIssue>(DateIssue::unknownTimeZone);
    return TimeZone(std::move(impl));
}

TimeZone TimeZone::utc() {
    static const TimeZone zone = named("UTC");
    return zone;
}

TimeZone TimeZone::system() {
    icu::TimeZone* zone = icu::TimeZone::detectHostTimeZone();
    if (zone == nullptr) return utc();
    auto impl = adopt(zone);
    if (impl->identifier == unknownID) return utc();
    return TimeZone(std::move(impl));
}

const std::string& TimeZone::identifier() const { return impl_->identifier; }

int TimeZone::secondsFromUTC(Date date) const {
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // With `false` the moment is read as UTC, not as wall time. Raw offset and daylight saving
    // come back apart, in milliseconds: 3600000 + 3600000 gives 7200 seconds.
    impl_->zone->getOffset(detail::icuMillis(date), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

TimeZone deviceTimeZone() {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    if (state.override) return *state.override;
    auto tz = currentTZ();
    // Comparing optionals makes setting or unsetting TZ count as a change too.
    if (!state.host || state.hostTZ != tz) {
        state.host = TimeZone::system();
        state.hostTZ = std::move(tz);
    }
    return *state.host;
}

void setDeviceTimeZone(std::optional<TimeZone> zone) {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    state.override = std::move(zone);
}

void refreshSystemTimeZone() {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    state.host.reset();
    state.hostTZ.reset();
}

ScopedDeviceTimeZone::ScopedDeviceTimeZone(TimeZone zone) {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    // Swapping under one lock lets no other change slip in between saving the old override and
    // setting the new one. Nested scopes must end in reverse order, or an older setting comes
    // back.
    previous_ = std::exchange(state.override, std::move(zone));
}

ScopedDeviceTimeZone::~ScopedDeviceTimeZone() { setDeviceTimeZone(std::move(previous_)); }

}  // namespace brindlery::platform::dates
