#pragma once
// The Open-Meteo client's GET over the HTTP layer: the program's real forecast and search source.

#include <memory>

#include "platform/http/http.hpp"
#include "platform/runtime/runtime.hpp"
#include "weather/open_meteo.hpp"

namespace brindlery::weather {

// One GET with no header of its own through `session`: the settings' request and resource
// time-outs, no redirect followed (a 3xx is the answer), a body beyond `maxBodyBytes` as
// badServerResponse, and the caller's token cancelling the exchange even mid-body. A status other
// than 200 is given back without reading its body. Transport failures stay the HTTP layer's errors;
// an address the HTTP layer refuses is badURL.
OpenMeteo::Get httpGet(platform::http::Session session = platform::http::Session());

// The client the program holds: the settings from the defaults (see WeatherService::clientSettings)
// and one session kept for the whole run.
std::shared_ptr<OpenMeteo> openMeteoOverHttp(platform::runtime::Runtime& rt, OpenMeteo::Settings settings,
                                             platform::http::Session session = platform::http::Session());

}  // namespace brindlery::weather
