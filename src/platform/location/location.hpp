#pragma once
// One position of the device, asked for once, with the user's authorisation.
//
// A manager is created and used on the main thread, and calls its delegate back there, never from
// inside one of its own methods: answers are posted through the poster it was given. The delegate
// is a plain pointer that its owner clears (setDelegate(nullptr)) before going away; a callback
// already posted then finds no delegate and is dropped.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.hpp"
#include "platform/dates/date.hpp"

namespace brindlery::platform::location {

enum class Authorization {
    notDetermined,
    restricted,
    denied,
    authorizedAlways,
    authorizedWhenInUse,
};

std::string_view rawValue(Authorization a);
std::optional<Authorization> authorizationFromRaw(std::string_view raw);
inline constexpr std::array<Authorization, 5> allAuthorizations{
    Authorization::notDetermined, Authorization::restricted, Authorization::denied,
    Authorization::authorizedAlways, Authorization::authorizedWhenInUse};

inline bool isAuthorized(Authorization a) {
    return a == Authorization::authorizedAlways || a == Authorization::authorizedWhenInUse;
}

struct Coordinate {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive

    bool operator==(const Coordinate&) const = default;
};

// Finite, latitude within ±90 and longitude within ±180.
bool isValid(Coordinate coordinate);

struct Location {
    Coordinate coordinate;
    double horizontalAccuracy = 0;  // metres; negative marks an invalid fix
    dates::Date timestamp{};

    bool operator==(const Location&) const = default;
};

enum class LocationIssue {
    locationUnknown,  // no position could be had (no fix in time, the service went away)
    denied,           // the user or the system refused the position
};

std::string message(LocationIssue issue);

using LocationError = Error<LocationIssue>;

// Desired accuracies, in metres.
inline constexpr double accuracyThreeKilometers = 3000;

class LocationManager;

class LocationDelegate {
public:
    virtual ~LocationDelegate() = default;
    virtual void locationManagerDidChangeAuthorization(LocationManager& manager) = 0;
    virtual void locationManagerDidUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) = 0;
    virtual void locationManagerDidFail(LocationManager& manager, const LocationError& error) = 0;
};

class LocationManager {
public:
    virtual ~LocationManager() = default;

    virtual void setDesiredAccuracy(double metres) = 0;
    void setDelegate(LocationDelegate* delegate) { delegate_ = delegate; }
    LocationDelegate* delegate() const { return delegate_; }

    virtual Authorization authorizationStatus() const = 0;
    // Asks the user once; the answer comes as an authorisation change. Does nothing once decided.
    virtual void requestWhenInUseAuthorization() = 0;
    // One fix, delivered as an update or a failure.
    virtual void requestLocation() = 0;

private:
    LocationDelegate* delegate_ = nullptr;
};

// Runs a job later on the main queue.
using Poster = std::function<void(std::function<void()>)>;
using LocationManagerFactory = std::function<std::unique_ptr<LocationManager>()>;

}  // namespace brindlery::platform::location
