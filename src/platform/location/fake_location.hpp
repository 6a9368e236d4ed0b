#pragma once
// A location service driven by the test: the system's authorisation setting, the user's answer to
// the prompt, and the fixes or failures each request gets. Callbacks are posted, as the real
// service does, so they run after the call that triggered them has returned.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/location/location.hpp"

namespace brindlery::platform::location {

class FakeLocationService;

class FakeLocationManager final : public LocationManager {
public:
    FakeLocationManager(FakeLocationService& service, Poster poster);
    ~FakeLocationManager() override;

    void setDesiredAccuracy(double metres) override { desiredAccuracy = metres; }
    Authorization authorizationStatus() const override { return status_; }
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;

    // The test's hand: change the status (posts an authorisation change), deliver a list of fixes
    // or a failure to the delegate.
    void changeAuthorization(Authorization status);
    void deliver(std::vector<Location> locations);
    void fail(LocationIssue issue);

    double desiredAccuracy = -1;
    std::size_t authorizationRequests = 0;
    std::size_t locationRequests = 0;

private:
    void post(std::function<void(LocationDelegate&)> call);

    FakeLocationService& service_;
    Poster poster_;
    Authorization status_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class FakeLocationService {
public:
    explicit FakeLocationService(Poster poster) : poster_(std::move(poster)) {}

    LocationManagerFactory factory();

    // The status a new manager starts with (the system's setting for this program).
    Authorization status = Authorization::notDetermined;
    // What the user answers when asked; none leaves the prompt unanswered.
    std::optional<Authorization> answer;
    // What a location request gets when set; otherwise the test delivers by hand.
    std::optional<std::vector<Location>> fixes;
    std::optional<LocationIssue> failure;

    std::size_t created() const { return created_; }
    // The most recently created manager still alive, or null.
    FakeLocationManager* last() const { return last_; }

private:
    friend class FakeLocationManager;
    Poster poster_;
    std::size_t created_ = 0;
    FakeLocationManager* last_ = nullptr;
};

}  // namespace brindlery::platform::location
