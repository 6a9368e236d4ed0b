#pragma once
// The answer faults of the weather services. Transport failures (no network, time-outs, a refused
// connection) stay the HTTP layer's own errors, cancellation stays `Cancelled`, and a body that is
// not the expected JSON stays a JSON decoding error: callers tell all of them apart.

#include <string>

#include "platform/base/error.hpp"

namespace brindlery::weather {

enum class WeatherIssue {
    badURL,               // the base address of a service cannot make a request address
    badServerResponse,    // a status other than 200, or a body beyond the cap
    cannotParseResponse,  // an unknown time zone, hourly lists of unequal length, no complete day
};

std::string message(WeatherIssue issue);

using WeatherError = Error<WeatherIssue>;

}  // namespace brindlery::weather
