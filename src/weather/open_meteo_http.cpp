/*
 * Provides the GET that OpenMeteo runs in its pool job, built on an HTTP session. Each call turns
 * the client's settings into a request, reads the body only for status 200 and translates some
 * HTTP errors into weather errors. openMeteoOverHttp joins this getter to a client.
 */
#include "weather/open_meteo_http.hpp"

#include <utility>

#include "platform/base/error.hpp"
#include "weather/weather_issue.hpp"

namespace brindlery::weather {

namespace http = platform::http;

OpenMeteo::Get httpGet(http::Session session) {
    // The closure owns the session, so successive calls of the getter go through the same one.
    return [session = std::move(session)](const std::string& url, const OpenMeteo::Settings& settings,
                                          const platform::runtime::CancelToken& token) -> OpenMeteo::Answer {
        http::Request request;
        request.url = url;
        request.idleTimeout = settings.requestTimeout;
        request.totalTimeout = settings.resourceTimeout;
        try {
            auto transfer = session.start(request, token);
            OpenMeteo::Answer answer;
            // Other statuses return an empty body, which OpenMeteo::fetch refuses by status before
            // decoding.
            answer.status = transfer->head().status;
            // The body of any other status is never looked at, so it is not even read.
            if (answer.status == 200) answer.body = transfer->readAll(settings.maxBodyBytes);
            return answer;
        } catch (const Error<http::HttpIssue>& e) {
            switch (e.code()) {
                case http::HttpIssue::tooLarge: throw WeatherError(WeatherIssue::badServerResponse);
                case http::HttpIssue::badURL:
                case http::HttpIssue::badRequest: throw WeatherError(WeatherIssue::badURL);
                // Rethrows the original exception, so time-outs and network failures keep their
                // HTTP code.
                default: throw;
            }
        }
    };
}

std::shared_ptr<OpenMeteo> openMeteoOverHttp(platform::runtime::Runtime& rt, OpenMeteo::Settings settings,
                                             http::Session session) {
    return std::make_shared<OpenMeteo>(rt, std::move(settings), httpGet(std::move(session)));
}

}  // namespace brindlery::weather
