// The two requests: address building, one GET off the main thread, status check and decoding.
#include "platform/text/graphemes.hpp"
#include "platform/text/text.hpp"
#include "weather/open_meteo.hpp"
#include "weather/weather_issue.hpp"

namespace brindlery::weather {

namespace rtm = platform::runtime;

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// An absolute http(s) address with a host, an optional port and path, and no query, fragment,
// user-info, white space or control characters.
bool usableBase(std::string_view base) {
    std::size_t rest;
    if (base.rfind("https://", 0) == 0) rest = 8;
    else if (base.rfind("http://", 0) == 0) rest = 7;
    else return false;
    const std::size_t hostEnd = std::min(base.find('/', rest), base.size());
    if (hostEnd == rest) return false;
    for (unsigned char c : base) {
        if (c <= 0x20 || c >= 0x7f || c == '?' || c == '#' || c == '@' || c == '\\') return false;
    }
    return true;
}

}  // namespace

OpenMeteo::OpenMeteo(rtm::Runtime& rt, Settings settings, Get get)
    : rt_(rt), settings_(std::move(settings)), get_(std::move(get)) {}

std::string OpenMeteo::address(std::string_view base, std::string_view path,
                               const std::vector<std::pair<std::string, std::string>>& query) {
    if (!usableBase(base)) throw WeatherError(WeatherIssue::badURL);
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    std::string out(base);
    out += path;
    char separator = '?';
    for (const auto& [name, value] : query) {
        out.push_back(separator);
        out += percentEncoded(name);
        out.push_back('=');
        out += percentEncoded(value);
        separator = '&';
    }
    return out;
}

template <class T, class Decode>
rtm::Task<T> OpenMeteo::fetch(std::string url, Decode decode) const {
    // The job runs detached on the pool; the caller's cancellation reaches it through this link.
    auto job = rt_.background(rtm::Priority::userInitiated,
                              [get = get_, settings = settings_, url = std::move(url),
                               decode = std::move(decode)](const rtm::CancelToken& token) -> T {
                                  Answer answer = get(url, settings, token);
                                  token.check();
                                  if (!answer.http || answer.status != 200)
                                      throw WeatherError(WeatherIssue::badServerResponse);
                                  if (answer.body.size() > settings.maxBodyBytes)
                                      throw WeatherError(WeatherIssue::badServerResponse);
                                  return decode(answer.body);
                              });
    rtm::CancelRegistration link;
    if (const auto* caller = rtm::detail::currentToken()) link = caller->onCancel([job] { job.cancel(); });
    T value = co_await std::move(job);
    rtm::checkCancellation();
    co_return value;
}

rtm::Task<std::vector<Place>> OpenMeteo::search(std::string text) const {
    const std::string name = platform::text::trimmed(text);
    if (platform::text::graphemeCount(name) < 2) co_return std::vector<Place>{};
    const std::string url = address(settings_.searchURL, "/v1/search", {{"name", name}, {"count", "8"}, {"language", "fr"}});
    co_return co_await fetch<std::vector<Place>>(url, [](const std::string& body) { return places(Cities::decode(body)); });
}

rtm::Task<Days> OpenMeteo::forecast(Place place) const {
    const std::string url = address(settings_.forecastURL, "/v1/forecast",
                                    {{"latitude", shortestDecimal(place.latitude)},
                                     {"longitude", shortestDecimal(place.longitude)},
                                     {"forecast_days", "7"},
                                     {"timezone", "auto"},
                                     {"timeformat", "unixtime"},
                                     {"hourly", "apparent_temperature,precipitation_probability,wind_speed_10m,weather_code"}});
    co_return co_await fetch<Days>(url, [](const std::string& body) { return Response::decode(body).daytime(); });
}

}  // namespace brindlery::weather
