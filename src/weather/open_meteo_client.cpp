// The two requests: address building, one GET off the main thread, status check and decoding.
#include "platform/text/graphemes.hpp"
#include "platform/text/text.hpp"
#include "platform/url/url.hpp"
#include "weather/open_meteo.hpp"
#include "weather/weather_issue.hpp"

namespace brindlery::weather {

namespace rtm = platform::runtime;

namespace {

// An absolute http(s) address with a host, an optional port and path, and no query, fragment or
// user-info. The URL parser refuses white space, controls and non-ASCII outright.
std::optional<platform::url::Url> usableBase(std::string_view base) {
    auto url = platform::url::parse(base);
    if (!url || (url->scheme != "http" && url->scheme != "https")) return std::nullopt;
    if (!url->host || url->host->empty() || url->user || url->password || url->query || url->fragment)
        return std::nullopt;
    return url;
}

}  // namespace

OpenMeteo::OpenMeteo(rtm::Runtime& rt, Settings settings, Get get)
    : rt_(rt), settings_(std::move(settings)), get_(std::move(get)) {}

std::string OpenMeteo::address(std::string_view base, std::string_view path,
                               const std::vector<std::pair<std::string, std::string>>& query) {
    auto url = usableBase(base);
    if (!url) throw WeatherError(WeatherIssue::badURL);
    while (!url->path.empty() && url->path.back() == '/') url->path.pop_back();
    // A path in the base is kept as a prefix: a base path "/proxy/" with "/v1/search" gives
    // "/proxy/v1/search". Trailing slashes were removed above, so `path` has to bring its own
    // leading one.
    url->path += path;
    std::vector<platform::url::QueryItem> items;
    items.reserve(query.size());
    for (const auto& [name, value] : query) items.push_back({name, value});
    url->setQueryItems(items);
    auto text = url->absoluteString();
    if (!text) throw WeatherError(WeatherIssue::badURL);
    return *text;
}

// Runs the GET, the checks and the decoding in one pool job, so parsing a large answer does not
// hold up the calling thread either. The job owns copies of the getter and settings and does not
// refer to this object. Errors thrown inside it reach the caller at the co_await.
template <class T, class Decode>
rtm::Task<T> OpenMeteo::fetch(std::string url, Decode decode) const {
    // The job runs detached on the pool; the caller's cancellation reaches it through this link.
    auto job = rt_.background(rtm::Priority::userInitiated,
                              [get = get_, settings = settings_, url = std::move(url),
                               decode = std::move(decode)](const rtm::CancelToken& token) -> T {
                                  Answer answer = get(url, settings, token);
                                  // Comes before the status check so that a cancelled request is
                                  // reported as cancelled, not as a bad response.
                                  token.check();
                                  if (!answer.http || answer.status != 200)
                                      throw WeatherError(WeatherIssue::badServerResponse);
                                  // The getter is injected, so the limit is enforced again here,
                                  // whatever the getter did; a body of exactly the limit passes.
                                  if (answer.body.size() > settings.maxBodyBytes)
                                      throw WeatherError(WeatherIssue::badServerResponse);
                                  return decode(answer.body);
                              });
    // Declared outside the condition so that the registration lasts through the co_await. The
    // callback holds its own copy of the job handle, which stays usable after `job` is moved from.
    rtm::CancelRegistration link;
    if (const auto* caller = rtm::detail::currentToken()) link = caller->onCancel([job] { job.cancel(); });
    T value = co_await std::move(job);
    // The caller may have been cancelled after the job finished; the value is then discarded.
    rtm::checkCancellation();
    co_return value;
}

rtm::Task<std::vector<Place>> OpenMeteo::search(std::string text) const {
    const std::string name = platform::text::trimmed(text);
    // Counts user-perceived characters, so a letter with a combining accent is one. " é " is
    // trimmed to a single character and gives an empty list without a request.
    if (platform::text::graphemeCount(name) < 2) co_return std::vector<Place>{};
    // The count matches the cap in places(); removing duplicates can leave fewer.
    const std::string url = address(settings_.searchURL, "/v1/search", {{"name", name}, {"count", "8"}, {"language", "fr"}});
    co_return co_await fetch<std::vector<Place>>(url, [](const std::string& body) { return places(Cities::decode(body)); });
}

rtm::Task<Days> OpenMeteo::forecast(Place place) const {
    // The query and the decoder depend on each other: the hourly names are the keys
    // Response::decode requires, "unixtime" makes the times integers, and "auto" has the service
    // choose the zone in which daytime() then groups the hours.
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
