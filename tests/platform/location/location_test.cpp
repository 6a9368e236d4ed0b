/*
 * Checks the location managers by what reaches their delegate. Callbacks are posted as jobs to a
 * queue that the test drains by hand, so it can look at the state between a request and its
 * answer. The fake service is given its answer and fixes in advance, while the GeoClue manager is
 * pointed at a bus that does not exist. In each delegate test the delegate is set first, then
 * comes the request, then the drain, then the look at the Recorder.
 */
#include <chrono>
#include <cmath>
#include <deque>
#include <thread>
#include <functional>

#include <gtest/gtest.h>

#include "platform/location/fake_location.hpp"
#include "platform/location/geoclue_location.hpp"

namespace brindlery::platform::location {
namespace {

// A main queue stand-in: jobs run when the test says.
struct Queue {
    std::deque<std::function<void()>> jobs;
    Poster poster() {
        // The poster keeps a pointer to this queue, so the queue has to outlive whatever holds the
        // poster; the tests declare it first for that reason.
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void drain() {
        while (!jobs.empty()) {
            // A job is taken off before it runs, so it may post another one, which the same drain
            // then runs.
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
};

struct Recorder : LocationDelegate {
    std::vector<Authorization> statuses;
    std::vector<std::vector<Location>> fixes;
    std::vector<LocationIssue> failures;
    // The status is read from the manager when the callback runs, not when the request was made.
    void locationManagerDidChangeAuthorization(LocationManager& m) override { statuses.push_back(m.authorizationStatus()); }
    void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>& l) override { fixes.push_back(l); }
    void locationManagerDidFail(LocationManager&, const LocationError& e) override { failures.push_back(e.code()); }
};

TEST(Location, AuthorizationRawValuesRoundTripStrictly) {
    for (auto a : allAuthorizations) EXPECT_EQ(authorizationFromRaw(rawValue(a)), a);
    // Text that is no exact raw value gives nullopt, not a default.
    EXPECT_EQ(authorizationFromRaw("Denied"), std::nullopt);
    EXPECT_EQ(authorizationFromRaw(""), std::nullopt);
}

TEST(Location, CoordinateValidity) {
    EXPECT_TRUE(isValid({46.2, 6.14}));
    // The ends of both ranges are valid. NaN needs its own case because it compares false with any
    // bound.
    EXPECT_TRUE(isValid({-90, 180}));
    EXPECT_FALSE(isValid({90.0001, 0}));
    EXPECT_FALSE(isValid({0, -180.5}));
    EXPECT_FALSE(isValid({std::nan(""), 0}));
}

TEST(FakeLocation, AnswersArePostedNeverDeliveredInsideTheCall) {
    Queue q;
    FakeLocationService service(q.poster());
    service.answer = Authorization::authorizedWhenInUse;
    service.fixes = std::vector<Location>{{{46.2, 6.1}, 100, dates::Date{0}}};
    auto manager = service.factory()();
    Recorder r;
    manager->setDelegate(&r);
    manager->requestWhenInUseAuthorization();
    // The fake knows its answer at once but still posts it, so a delegate is not called back from
    // inside its own request.
    EXPECT_TRUE(r.statuses.empty());
    q.drain();
    ASSERT_EQ(r.statuses, std::vector<Authorization>{Authorization::authorizedWhenInUse});
    manager->requestLocation();
    q.drain();
    ASSERT_EQ(r.fixes.size(), 1u);
    EXPECT_EQ(r.fixes[0][0].coordinate, (Coordinate{46.2, 6.1}));
}

TEST(FakeLocation, CallbacksOfAGoneManagerOrDetachedDelegateAreDropped) {
    Queue q;
    FakeLocationService service(q.poster());
    service.answer = Authorization::denied;
    Recorder r;
    {
        auto manager = service.factory()();
        manager->setDelegate(&r);
        manager->requestWhenInUseAuthorization();
    }
    // The first manager died with its answer still queued. That job runs in the drain below and
    // has to notice that its manager is gone.
    EXPECT_EQ(service.last(), nullptr);
    auto second = service.factory()();
    second->setDelegate(&r);
    static_cast<FakeLocationManager&>(*second).fail(LocationIssue::locationUnknown);
    // Detached after the failure was posted but before it is delivered, so the delegate must be
    // looked up when the job runs.
    second->setDelegate(nullptr);
    q.drain();
    EXPECT_TRUE(r.statuses.empty());
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(service.created(), 2u);
}

// Without a bus (or without GeoClue on it) the machine has no location service to authorise:
// the request ends as restricted, and a fix asked anyway fails as denied.
TEST(GeoClueLocation, NoBusAnswersRestricted) {
    Queue q;
    GeoClueOptions options;
    options.busAddress = "unix:path=/nonexistent/brindlery-test-bus";
    Recorder r;
    {
        GeoClueLocationManager manager(q.poster(), options);
        manager.setDelegate(&r);
        manager.setDesiredAccuracy(accuracyThreeKilometers);
        EXPECT_EQ(manager.authorizationStatus(), Authorization::notDetermined);
        manager.requestWhenInUseAuthorization();
        // Waits up to about 5 seconds, 500 rounds of 10 ms, and stops at the first answer.
        for (int i = 0; i < 500 && r.statuses.empty(); ++i) {
            q.drain();
            if (r.statuses.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(r.statuses, std::vector<Authorization>{Authorization::restricted});
        EXPECT_EQ(manager.authorizationStatus(), Authorization::restricted);
        manager.requestWhenInUseAuthorization();  // decided: no second answer
        manager.requestLocation();
        // One drain without waiting: the test counts on the failure being posted by the time
        // requestLocation returns, now that the status is settled.
        q.drain();
    }
    EXPECT_EQ(r.statuses.size(), 1u);
    EXPECT_EQ(r.failures, std::vector<LocationIssue>{LocationIssue::denied});
}

}  // namespace
}  // namespace brindlery::platform::location
