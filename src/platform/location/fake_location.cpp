/*
 * Plays a location service from values a test sets. The service's factory makes managers that copy
 * its status at construction, and each request then reads the service's answer, fixes or failure
 * at the moment it is made. Results reach the delegate through post, which hands the call to the
 * poster.
 */
#include "platform/location/fake_location.hpp"

namespace brindlery::platform::location {

FakeLocationManager::FakeLocationManager(FakeLocationService& service, Poster poster)
    : service_(service), poster_(std::move(poster)), status_(service.status) {
    ++service_.created_;
    service_.last_ = this;
}

FakeLocationManager::~FakeLocationManager() {
    *alive_ = false;
    if (service_.last_ == this) service_.last_ = nullptr;
}

void FakeLocationManager::post(std::function<void(LocationDelegate&)> call) {
    // The job holds its own share of alive_, so one that runs after the manager's destruction
    // stops at the flag before this is used. The delegate is looked up only when the job runs.
    poster_([this, alive = alive_, call = std::move(call)] {
        if (!*alive) return;
        if (auto* d = delegate()) call(*d);
    });
}

void FakeLocationManager::requestWhenInUseAuthorization() {
    ++authorizationRequests;
    if (status_ != Authorization::notDetermined || !service_.answer) return;
    changeAuthorization(*service_.answer);
}

void FakeLocationManager::requestLocation() {
    ++locationRequests;
    // Fixes win when both are set; with neither, the request waits for the test to call deliver or
    // fail.
    if (service_.fixes) deliver(*service_.fixes);
    else if (service_.failure) fail(*service_.failure);
}

void FakeLocationManager::changeAuthorization(Authorization status) {
    status_ = status;
    post([this](LocationDelegate& d) { d.locationManagerDidChangeAuthorization(*this); });
}

void FakeLocationManager::deliver(std::vector<Location> locations) {
    post([this, locations = std::move(locations)](LocationDelegate& d) {
        d.locationManagerDidUpdateLocations(*this, locations);
    });
}

void FakeLocationManager::fail(LocationIssue issue) {
    post([this, issue](LocationDelegate& d) { d.locationManagerDidFail(*this, LocationError(issue)); });
}

LocationManagerFactory FakeLocationService::factory() {
    return [this] { return std::make_unique<FakeLocationManager>(*this, poster_); };
}

}  // namespace brindlery::platform::location
