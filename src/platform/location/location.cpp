/*
 * Turns authorisation states and location issues into text, reads a state back from its text, and
 * checks that a coordinate lies on the globe.
 */
#include "platform/location/location.hpp"

#include <cmath>

namespace brindlery::platform::location {

std::string_view rawValue(Authorization a) {
    switch (a) {
        case Authorization::notDetermined: return "notDetermined";
        case Authorization::restricted: return "restricted";
        case Authorization::denied: return "denied";
        case Authorization::authorizedAlways: return "authorizedAlways";
        case Authorization::authorizedWhenInUse: return "authorizedWhenInUse";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "notDetermined";
}

std::optional<Authorization> authorizationFromRaw(std::string_view raw) {
    // Compares against rawValue, so each spelling lives in one place. The match is exact: "Denied"
    // finds nothing. A new enumerator must also join allAuthorizations to be found here.
    for (auto a : allAuthorizations)
        if (rawValue(a) == raw) return a;
    return std::nullopt;
}

bool isValid(Coordinate c) {
    // NaN and infinities fail, while the limits themselves pass: latitude 90 is valid, 90.1 is
    // not.
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && c.latitude >= -90 && c.latitude <= 90 &&
           c.longitude >= -180 && c.longitude <= 180;
}

std::string message(LocationIssue issue) {
    switch (issue) {
        case LocationIssue::locationUnknown: return "La position de l’appareil n’a pas pu être déterminée.";
        case LocationIssue::denied: return "L’accès à la position de l’appareil a été refusé.";
    }
    return "La position de l’appareil n’a pas pu être déterminée.";
}

}  // namespace brindlery::platform::location
