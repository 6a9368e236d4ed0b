/*
 * Checks how zones are looked up by name, how bad names are reported, and which zone counts as the
 * device's. A name fails in one of two ways: malformed, or well formed but unknown. The device
 * zone comes from the innermost override in scope, otherwise from the host's TZ variable, and is
 * read again at each call. Both are process-wide state, so the tests change them through scoped
 * objects that put the old value back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base/error.hpp"
#include "platform/dates/date_issue.hpp"
#include "platform/dates/time_zone.hpp"

using namespace brindlery;
using namespace brindlery::platform::dates;

namespace {

// Gives the issue that named() throws, or nullopt when the name is accepted. Other exception types
// pass through and fail the test.
std::optional<DateIssue> issueOf(const std::string& name) {
    try {
        TimeZone::named(name);
    } catch (const Error<DateIssue>& error) {
        return error.code();
    }
    return std::nullopt;
}

// Sets TZ for a scope, restoring the previous value.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* value) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned. An
        // unset TZ stays nullopt, distinct from an empty one, so the destructor knows whether to
        // set or unset.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", value, 1);
    }
    ~ScopedTZ() {
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        // Comes after TZ is restored, so that the refresh does not pick up the test's value.
        refreshSystemTimeZone();
    }

private:
    std::optional<std::string> previous_;
};

}  // namespace

TEST(TimeZone, KnownNamesAndTheirOffsets) {
    const TimeZone zurich = TimeZone::named("Europe/Zurich");
    EXPECT_EQ(zurich.identifier(), "Europe/Zurich");
    EXPECT_EQ(zurich.secondsFromUTC(Date{762699909}), 3600);   // 3 March 2025, winter time
    EXPECT_EQ(zurich.secondsFromUTC(Date{764989200}), 7200);   // 30 March 2025 at the change
    EXPECT_EQ(zurich.secondsFromUTC(Date{764989199}), 3600);   // one second earlier
    EXPECT_EQ(TimeZone::utc().identifier(), "UTC");
    EXPECT_EQ(TimeZone::utc().secondsFromUTC(Date{0}), 0);
    // Etc names carry the reversed POSIX sign: GMT+5 lies five hours behind UTC.
    EXPECT_EQ(TimeZone::named("Etc/GMT+5").secondsFromUTC(Date{0}), -5 * 3600);
    EXPECT_EQ(TimeZone::named("America/Port-au-Prince").identifier(), "America/Port-au-Prince");
    EXPECT_EQ(TimeZone::named("Europe/Zurich"), zurich);
    // Paris and Zurich keep the same clock time today, yet zones with different names must not
    // compare equal.
    EXPECT_FALSE(TimeZone::named("Europe/Paris") == zurich);
}

TEST(TimeZone, UnknownAndMalformedNamesAreToldApart) {
    for (const char* name : {"Mars/Olympus_Mons", "europe/zurich", "Etc/Unknown", "Europe/Zurich2"}) {
        EXPECT_EQ(issueOf(name), DateIssue::unknownTimeZone) << name;
    }
    for (const char* name : {"", "../etc/passwd", "/etc/localtime", "Europe/../../etc/shadow", "Europe/Zurich/",
                             "Europe//Zurich", "./UTC", "Europe/Zurich ", " UTC", "Europe/Zürich", "UTC\n",
                             "C:\\Windows", "~/zone"}) {
        EXPECT_EQ(issueOf(name), DateIssue::invalidTimeZoneName) << name;
    }
    // The explicit length keeps the embedded NUL and what follows. Read as a C string this would
    // be plain UTC, a valid name.
    EXPECT_EQ(issueOf(std::string("UTC\0/x", 6)), DateIssue::invalidTimeZoneName);
    EXPECT_EQ(issueOf(std::string(65, 'A')), DateIssue::invalidTimeZoneName);

    try {
        TimeZone::named("Mars/Olympus_Mons");
        FAIL();
    } catch (const Error<DateIssue>& error) {
        EXPECT_STREQ(error.what(), "Ce fuseau horaire est inconnu.");
    }
    EXPECT_EQ(message(DateIssue::invalidTimeZoneName), "Ce nom de fuseau horaire n’est pas valide.");
}

TEST(DeviceTimeZone, OverrideIsReadAtEachCallAndRestored) {
    // Recorded rather than written out, since the host's zone differs between machines.
    const std::string before = deviceTimeZone().identifier();
    {
        ScopedDeviceTimeZone outer(TimeZone::named("Europe/Zurich"));
        EXPECT_EQ(deviceTimeZone().identifier(), "Europe/Zurich");
        {
            ScopedDeviceTimeZone inner(TimeZone::named("Asia/Tokyo"));
            EXPECT_EQ(deviceTimeZone().identifier(), "Asia/Tokyo");
        }
        EXPECT_EQ(deviceTimeZone().identifier(), "Europe/Zurich");
    }
    EXPECT_EQ(deviceTimeZone().identifier(), before);
}

TEST(DeviceTimeZone, DefaultsToTheHostZoneAndFollowsTZ) {
    {
        ScopedTZ tz("America/Sao_Paulo");
        EXPECT_EQ(TimeZone::system().identifier(), "America/Sao_Paulo");
        EXPECT_EQ(deviceTimeZone().identifier(), "America/Sao_Paulo");
        // Changed behind the ScopedTZ, without a refresh: the next call must notice by itself. The
        // destructor still restores the value saved at construction.
        setenv("TZ", "Asia/Tokyo", 1);
        EXPECT_EQ(deviceTimeZone().identifier(), "Asia/Tokyo");
        // An override wins over the host.
        ScopedDeviceTimeZone pinned(TimeZone::utc());
        EXPECT_EQ(deviceTimeZone().identifier(), "UTC");
    }
    {
        // A TZ the zone database cannot name still gives a usable zone.
        ScopedTZ tz("Nowhere/Atlantis");
        // Only asks for a zone that answers; which one is used as fallback is left open.
        EXPECT_NO_THROW(deviceTimeZone().secondsFromUTC(Date{0}));
    }
}
