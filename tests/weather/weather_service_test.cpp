/*
 * Tests the WeatherService without a user interface: restoring its cache, refreshing, choosing a
 * place and locating the device. Requests take their answers from a script and end on a virtual
 * clock, so a test can look at the service while a request is still under way. make() builds a
 * service over the fixture's defaults, so the stored snapshot is what carries over from one
 * service to the next. Scripts, stored data and location settings are therefore prepared before
 * the call that uses them. Much of the checking concerns overlap: which request wins, which answer
 * is dropped and when busy() ends.
 */
#include <stdlib.h>

#include <deque>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/dates/format.hpp"
#include "weather/weather_issue.hpp"
#include "platform/location/fake_location.hpp"
#include "weather/weather_service.hpp"

namespace brindlery::weather {
namespace {

namespace dates = platform::dates;
namespace rtm = platform::runtime;
namespace loc = platform::location;
using namespace std::chrono_literals;

// The fields are low, high, rain, wind and weather code; only the high varies, so it tells the
// days apart in comparisons.
model::Forecast sunny(double high = 20) { return {10, high, 5, 8, 0}; }

// Keys are dates written as yyyymmdd and are counted up as plain integers, so a range must stay
// within one month. The default gives 20250610 to 20250616 with highs of 20 to 26.
Days week(DayKey first = 20250610, int count = 7) {
    Days d;
    for (int i = 0; i < count; ++i) d[first + i] = sunny(20 + i);
    return d;
}

// One scripted answer of the forecast client: days or a failure, after a delay on the virtual clock.
struct Answer {
    // Without a value the request fails, so a default Answer is a failure after 1 s.
    std::optional<Days> days;
    rtm::Duration delay = 1s;
};

class WeatherServiceTest : public ::testing::Test {
protected:
    // The zone and the clock are replaced for the life of the fixture, so cache ages and day keys
    // follow the virtual clock in Zurich and not the machine's own settings.
    WeatherServiceTest()
        : folder_(makeFolder()),
          rt(options()),
          zone_(dates::TimeZone::named("Europe/Zurich")),
          scopedZone_(zone_),
          clockHook_([this] { return dates::Date::fromTimePoint(rt.clock().wallNow()); }),
          defaults(std::make_unique<platform::defaults::UserDefaults>(folder_ / "defaults.json",
                                                                      [this](auto job) { rt.post(std::move(job)); })),
          locations([this](auto job) { rt.post(std::move(job)); }) {}

    // The service goes first, then the runtime runs what is still posted while the defaults and
    // the location fake exist. Only then is the folder removed, so a late write to the defaults
    // finds it in place.
    ~WeatherServiceTest() override {
        service.reset();
        rt.runUntilIdle();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static rtm::RuntimeOptions options() {
        auto o = rtm::RuntimeOptions::manualMode();
        // 2025-06-10 08:00 in Zurich.
        o.wallStart = rtm::WallTime(std::chrono::seconds(1749535200));
        return o;
    }
    static std::filesystem::path makeFolder() {
        // The buffer is filled in by mkdtemp and must be writable; a failure throws here, before
        // any test body runs.
        std::string pattern = (std::filesystem::temp_directory_path() / "weather-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        return pattern;
    }

    dates::Date now() { return dates::Date::fromTimePoint(rt.clock().wallNow()); }

    // Replaces the previous service, so a reference from an earlier call is dead afterwards. The
    // new service is built before the old one is destroyed, and it reads the snapshot that is
    // stored at that moment.
    WeatherService& make() {
        service = std::make_unique<WeatherService>(
            rt, *defaults,
            [this](Place place) -> rtm::Task<Days> {
                // Noted when the request starts, so the size of asked counts requests sent,
                // whether or not their answers are used.
                asked.push_back(place);
                // Taken from the script before the wait: two requests in flight get the first and
                // second answer in starting order, whatever their delays. An empty script gives a
                // failure.
                Answer a = answers.empty() ? Answer{} : answers.front();
                if (!answers.empty()) answers.pop_front();
                co_await rt.sleep(a.delay);
                if (!a.days) throw WeatherError(WeatherIssue::badServerResponse);
                co_return *a.days;
            },
            locations.factory());
        return *service;
    }

    void storeSnapshot(const Snapshot& s) { defaults->set(WeatherService::snapshotKey, bytesOf(s.encode())); }
    // Reads the snapshot back through the defaults, so tests check what a later service would
    // find. Nothing under the key, or a value that isn't bytes, gives an empty result.
    std::optional<Snapshot> stored() {
        auto bytes = defaults->get<Bytes>(WeatherService::snapshotKey);
        if (!bytes.value) return std::nullopt;
        return Snapshot::decode(textOf(*bytes.value));
    }

    std::filesystem::path folder_;
    // The clock hook, defaults, location fake and service below all use the runtime. It is
    // declared before them and so destroyed after them.
    rtm::Runtime rt;
    dates::TimeZone zone_;
    dates::ScopedDeviceTimeZone scopedZone_;
    dates::ScopedClockHook clockHook_;
    std::unique_ptr<platform::defaults::UserDefaults> defaults;
    loc::FakeLocationService locations;
    std::deque<Answer> answers;
    std::vector<Place> asked;
    std::unique_ptr<WeatherService> service;
};

TEST_F(WeatherServiceTest, RestoresTheCacheByAge) {
    const Place lausanne{"Lausanne · Vaud · CH", 46.516, 6.63282};
    struct Case {
        double ageHours;
        bool restored;
        bool note;
    };
    // A cache of 5 hours is used silently, one of 7 hours with a note. Exactly 7 days is still
    // accepted and 8 days is not. An age of -1 stands for an update time one hour in the future,
    // which is refused as well.
    for (const Case c : {Case{5, true, false}, Case{7, true, true}, Case{24 * 7, true, true},
                         Case{24 * 8, false, false}, Case{-1, false, false}}) {
        SCOPED_TRACE(c.ageHours);
        storeSnapshot({lausanne, now().addingSeconds(-c.ageHours * 3600), week()});
        auto& s = make();
        // The place survives even when the days are too old or dated ahead; only the forecasts and
        // their time are dropped.
        EXPECT_EQ(s.place(), lausanne);
        EXPECT_FALSE(s.busy());
        EXPECT_EQ(s.days().empty(), !c.restored);
        EXPECT_EQ(s.updatedAt().has_value(), c.restored);
        EXPECT_EQ(s.message(), c.note ? std::optional<std::string>(weather_text::oldCache) : std::nullopt);
        EXPECT_EQ(s.forecast(now()).has_value(), c.restored);
    }
}

TEST_F(WeatherServiceTest, UnreadableCacheGivesTheDefaultPlace) {
    // In turn: broken JSON, a day key that isn't a number, a place without longitude, and no days
    // at all. The second has a complete place, yet one bad key rejects the whole snapshot, place
    // included.
    for (const char* text : {"{", R"({"place":{"name":"X","latitude":1,"longitude":2},"days":{"2025x":{}}})",
                             R"({"place":{"name":"X","latitude":1},"days":{}})",
                             R"({"place":{"name":"X","latitude":1,"longitude":2}})"}) {
        SCOPED_TRACE(text);
        defaults->set(WeatherService::snapshotKey, bytesOf(text));
        auto& s = make();
        EXPECT_EQ(s.place(), WeatherService::defaultPlace());
        EXPECT_FALSE(s.updatedAt());
    }
    // Text under the key (not bytes) is not a snapshot either.
    defaults->set(WeatherService::snapshotKey, std::string("{}"));
    EXPECT_EQ(make().place(), WeatherService::defaultPlace());
}

TEST_F(WeatherServiceTest, ForecastOfADateUsesTheDeviceDayAndExpires) {
    storeSnapshot({WeatherService::defaultPlace(), now().addingSeconds(-3600), week()});
    auto& s = make();
    EXPECT_EQ(s.forecast(now()), sunny(20));
    // 23:30 UTC is already the next day in Zurich.
    EXPECT_EQ(s.forecast(*dates::makeDate({2025, 6, 10, 23, 30, 0, 0}, dates::TimeZone::utc())), sunny(21));
    // 9 June lies before the first stored day, so there is no forecast to give.
    EXPECT_EQ(s.forecast(now().addingSeconds(-86400)), std::nullopt);
    rt.virtualClock().setWallTime(rt.clock().wallNow() + 7 * 24h);  // now 7 days and 1 h later
    EXPECT_EQ(s.forecast(now()), std::nullopt);
    EXPECT_FALSE(s.days().empty());
}

TEST_F(WeatherServiceTest, RefreshStoresDaysAndNotesMissingOnes) {
    answers = {{week(20250610, 5)}, {week()}};
    auto& s = make();
    // refresh() runs up to its first wait within the call itself, which is why busy() is already
    // true on the next line.
    auto task = s.refresh();
    EXPECT_TRUE(s.busy());
    auto second = s.refresh();  // single flight: returns at once
    EXPECT_TRUE(second.done());
    rt.advance(1s);
    ASSERT_TRUE(task.done());
    // Still one request, so the second call sent nothing of its own.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(s.days().size(), 5u);
    EXPECT_EQ(s.updatedAt(), now());
    EXPECT_EQ(s.message(), std::string(weather_text::someDaysMissing));
    ASSERT_TRUE(stored());
    // A successful refresh also writes the snapshot, with the same days and time as the service
    // holds in memory.
    EXPECT_EQ(stored()->days, s.days());
    EXPECT_EQ(stored()->updatedAt, s.updatedAt());

    // The returned task is dropped here, and the refresh still runs to its end. The full week then
    // clears the note about missing days.
    s.refresh();
    rt.advance(1s);
    EXPECT_EQ(s.days().size(), 7u);
    EXPECT_EQ(s.message(), std::nullopt);
}

TEST_F(WeatherServiceTest, FailuresKeepTheDaysAndSayWhatIsLeft) {
    storeSnapshot({WeatherService::defaultPlace(), now().addingSeconds(-7200), week()});
    // A failure, then days that all lie before today.
    answers = {{std::nullopt}, {week(20250601, 7)}};
    auto& s = make();
    // Copied before the refreshes, since a failed one must leave this time as it was.
    const auto since = *s.updatedAt();
    const std::string expected = std::string(weather_text::refreshFailedSince) +
                                 dates::formatSkeleton(since, "dMMMjmm", zone_) + ".";
    // Both answers must end alike: days from 1 to 7 June hold nothing from today on, so they count
    // as a failed refresh and don't replace the stored week.
    for (int i = 0; i < 2; ++i) {
        s.refresh();
        rt.advance(1s);
        EXPECT_EQ(s.message(), expected);
        EXPECT_EQ(s.updatedAt(), since);
        EXPECT_EQ(s.days(), week());
        EXPECT_FALSE(s.busy());
    }
    // The expected text comes from the same formatter as the message, so a wrong language or day
    // could pass the comparison above. This fixed piece pins both.
    EXPECT_NE(expected.find("10 juin"), std::string::npos) << expected;

    // Another place: nothing usable left.
    answers = {{std::nullopt}};
    // The kept days belonged to the former place and can't stand in for Bern, so the message no
    // longer mentions an earlier update.
    s.choose({"Bern", 46.95, 7.45});
    rt.advance(1s);
    EXPECT_EQ(s.message(), std::string(weather_text::unavailable));
    EXPECT_TRUE(s.days().empty());
}

TEST_F(WeatherServiceTest, ChoosingAnotherPlaceDropsTheLateAnswer) {
    // Both requests start at 0 s. The one for the old place answers at 5 s with seven days, the
    // one for Bern at 10 s with six, so the count shows whose answer was kept.
    answers = {{week(), 5s}, {week(20250610, 6), 10s}};
    auto& s = make();
    s.refresh();
    const Place bern{"Bern", 46.95, 7.45};
    s.choose(bern);
    EXPECT_EQ(s.place(), bern);
    // The new place is stored at once, before its forecast arrives.
    EXPECT_EQ(stored()->place, bern);
    rt.advance(5s);  // the old answer arrives and is dropped; its end leaves busy set
    EXPECT_TRUE(s.days().empty());
    EXPECT_TRUE(s.busy());
    rt.advance(5s);
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(s.days().size(), 6u);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], bern);

    // The same place during a refresh: the message is cleared and no second request starts.
    answers = {{std::nullopt, 1s}};
    s.refresh();
    s.choose(bern);
    // Two requests from above plus the refresh; choosing the same place added none.
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(s.message(), std::nullopt);
    rt.advance(1s);
    EXPECT_FALSE(s.busy());
}

TEST_F(WeatherServiceTest, CancelledRefreshChangesNothing) {
    // The script holds a failure because that would leave a message if the cancelled refresh still
    // handled its result.
    answers = {{std::nullopt, 5s}};
    auto& s = make();
    auto task = s.refresh();
    task.cancel();
    rt.advance(5s);
    EXPECT_TRUE(task.done());
    EXPECT_EQ(s.message(), std::nullopt);
    EXPECT_FALSE(s.busy());
}

TEST_F(WeatherServiceTest, LocateThroughEveryAuthorisation) {
    const loc::Location geneva{{46.2044, 6.1432}, 65, {}};
    struct Case {
        loc::Authorization status;
        std::optional<loc::Authorization> answer;
        std::optional<std::string> message;  // after the request ended; none: a place was chosen
    };
    // Refusals, whether decided before or given at the prompt, end with the same message. Each
    // grant leads to a chosen place, and only the undetermined status has an answer to prompt for.
    const Case cases[] = {
        {loc::Authorization::denied, {}, std::string(weather_text::locationDenied)},
        {loc::Authorization::restricted, {}, std::string(weather_text::locationDenied)},
        {loc::Authorization::notDetermined, loc::Authorization::denied, std::string(weather_text::locationDenied)},
        {loc::Authorization::notDetermined, loc::Authorization::authorizedWhenInUse, std::nullopt},
        {loc::Authorization::authorizedAlways, {}, std::nullopt},
        {loc::Authorization::authorizedWhenInUse, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(loc::rawValue(c.status)) + (c.answer ? "→" + std::string(loc::rawValue(*c.answer)) : ""));
        locations.status = c.status;
        locations.answer = c.answer;
        auto fix = geneva;
        // 30 seconds old, which is recent enough to be used.
        fix.timestamp = now().addingSeconds(-30);
        locations.fixes = std::vector<loc::Location>{fix};
        answers = {{week()}};
        asked.clear();
        // The defaults aren't cleared between cases, so after the first success a new service
        // starts from the place and days stored by the case before it.
        auto& s = make();
        s.locate();
        // A decided refusal ends the request at once; otherwise it waits for the answer or the fix.
        const bool endedAtOnce = c.status == loc::Authorization::denied || c.status == loc::Authorization::restricted;
        EXPECT_EQ(s.busy(), !endedAtOnce);
        if (!endedAtOnce) {
            ASSERT_NE(locations.last(), nullptr);
            EXPECT_EQ(locations.last()->desiredAccuracy, loc::accuracyThreeKilometers);
            // The prompt may appear only while the status is undetermined; a status that already
            // grants access goes straight to the fix.
            EXPECT_EQ(locations.last()->authorizationRequests, c.answer ? 1u : 0u);
        }
        rt.runUntilIdle();
        EXPECT_EQ(s.message(), c.message);
        if (c.message) {
            EXPECT_FALSE(s.busy());
            // A refused position must not lead to a forecast request.
            EXPECT_TRUE(asked.empty());
        } else {
            // The fix is rounded before use: 46.2044 × 50 = 2310.22, rounded to 2310, gives 46.2,
            // and 6.1432 × 50 = 307.16, rounded to 307, gives 6.14. The forecast is asked for with
            // the rounded place.
            EXPECT_EQ(s.place(), (Place{"Ma position", 46.2, 6.14}));
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], s.place());
            rt.advance(1s);
            EXPECT_FALSE(s.busy());
            EXPECT_EQ(s.days().size(), 7u);
        }
        EXPECT_EQ(locations.last(), nullptr);  // the request's manager is gone
    }
}

TEST_F(WeatherServiceTest, UnusableFixesEndTheRequest) {
    locations.status = loc::Authorization::authorizedWhenInUse;
    // The age is in seconds, and a negative one puts the fix ahead of the clock.
    auto make_fix = [&](loc::Coordinate c, double accuracy, double age) {
        return loc::Location{c, accuracy, now().addingSeconds(-age)};
    };
    // Besides the fixes that are too old or too far ahead, the list has an empty update, a
    // negative accuracy and a latitude beyond 90. In the final entry a good fix comes first, but
    // the later one, 700 s old, decides.
    const std::vector<std::vector<loc::Location>> unusable = {
        {},
        {make_fix({46.2, 6.1}, 10, 660)},   // 11 minutes old
        {make_fix({46.2, 6.1}, 10, -660)},  // 11 minutes ahead
        {make_fix({46.2, 6.1}, -1, 0)},
        {make_fix({95, 6.1}, 10, 0)},
        {make_fix({46.2, 6.1}, 10, 0), make_fix({46.2, 6.1}, 10, 700)},  // the last one counts
    };
    for (const auto& fixes : unusable) {
        SCOPED_TRACE(fixes.size());
        locations.fixes = fixes;
        // A new service for each entry, so a message left by the previous one can't satisfy the
        // check.
        auto& s = make();
        s.locate();
        rt.runUntilIdle();
        EXPECT_EQ(s.message(), std::string(weather_text::positionUnavailable));
        EXPECT_FALSE(s.busy());
        EXPECT_TRUE(asked.empty());
    }
    // Now the fake has no list of fixes at all and reports an error instead, which must end in the
    // same message.
    locations.fixes.reset();
    locations.failure = loc::LocationIssue::locationUnknown;
    auto& s = make();
    s.locate();
    rt.runUntilIdle();
    EXPECT_EQ(s.message(), std::string(weather_text::positionUnavailable));

    // Rounding to 1/50 degree, halves away from zero.
    locations.failure.reset();
    // -0.01 × 50 = -0.5 goes to -1 and gives -0.02; -179.99 × 50 = -8999.5 goes to -9000 and gives
    // -180, which is still a valid longitude.
    locations.fixes = std::vector<loc::Location>{make_fix({-0.01, -179.99}, 10, 0)};
    answers = {{week()}};
    auto& t = make();
    t.locate();
    rt.runUntilIdle();
    EXPECT_EQ(t.place(), (Place{"Ma position", -0.02, -180}));
}

TEST_F(WeatherServiceTest, LocateDuringARefreshDropsItsAnswer) {
    answers = {{week(), 5s}};
    locations.status = loc::Authorization::notDetermined;  // the prompt stays unanswered
    auto& s = make();
    s.refresh();
    s.locate();
    s.refresh();  // a location request runs: nothing starts
    EXPECT_EQ(asked.size(), 1u);
    // The refresh answers now, but locate() has taken its place: the days stay empty, and busy()
    // holds because the prompt is still open.
    rt.advance(5s);
    EXPECT_TRUE(s.days().empty());
    EXPECT_TRUE(s.busy());
    EXPECT_EQ(locations.last()->authorizationRequests, 1u);
    // A fix from a request that was ended meanwhile changes nothing.
    auto* first = locations.last();
    // Granting access makes the waiting manager ask for the position, once.
    first->changeAuthorization(loc::Authorization::authorizedWhenInUse);
    rt.runUntilIdle();
    EXPECT_EQ(first->locationRequests, 1u);
    answers = {{week()}};
    // The place is the one already set, yet a forecast request starts, as the seven days below
    // show.
    s.choose(WeatherService::defaultPlace());  // ends the location request
    // Choosing a place destroyed the manager this pointed to, so the pointer is cleared and not
    // used again.
    first = nullptr;
    EXPECT_EQ(locations.last(), nullptr);
    rt.advance(1s);
    EXPECT_FALSE(s.busy());
    EXPECT_EQ(s.days().size(), 7u);
}

}  // namespace
}  // namespace brindlery::weather
