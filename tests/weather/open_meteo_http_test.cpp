// The Open-Meteo client over the real HTTP layer, against a local server that answers like the
// two services (and like a broken or hostile one).
#include "weather/open_meteo_http.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hourly_fixture.hpp"
#include "local_server.hpp"
#include "platform/base/error.hpp"
#include "platform/json/json_issue.hpp"
#include "weather/weather_issue.hpp"

namespace brindlery::weather {
namespace {

namespace rtm = platform::runtime;
namespace http = platform::http;
using namespace std::chrono_literals;
using brindlery::testing::LocalServer;
using testing::Hourly;

// These coordinates reappear digit for digit in the expected request target.
const Place geneva{"Genève", 46.2044, 6.1432};

// A forecast answer as the service sends it, with the keys the client ignores.
std::string forecastBody(Hourly h) {
    h.body["generationtime_ms"] = 0.07;
    // The offset is fixed at one hour although Zurich is two hours ahead in summer. Days still
    // come out right because the zone name decides the local hours, not this number.
    h.body["utc_offset_seconds"] = 3600;
    h.body["elevation"] = 380.0;
    h.body["hourly_units"] = {{"time", "unixtime"},
                              {"apparent_temperature", "°C"},
                              {"precipitation_probability", "%"},
                              {"wind_speed_10m", "km/h"},
                              {"weather_code", "wmo code"}};
    return h.text();
}

nlohmann::json city(const std::string& name, double lat, double lon, const char* admin1, const char* country) {
    nlohmann::json c = {{"id", 2660646}, {"name", name}, {"latitude", lat}, {"longitude", lon},
                        {"elevation", 375.0}, {"feature_code", "PPLA"}, {"timezone", "Europe/Zurich"}};
    // A null pointer leaves the key out, while an empty string is sent as a present value. Both
    // shapes occur in the search test.
    if (admin1) c["admin1"] = admin1;
    if (country) c["country_code"] = country;
    return c;
}

class OpenMeteoHttpTest : public ::testing::Test {
protected:
    // Unlike the scripted client's tests, these run in real time, so both limits are kept short.
    // They also lie below the 15 s that run() waits, so with these defaults a stuck exchange ends
    // by its own time-out first.
    OpenMeteoHttpTest() : rt(rtm::RuntimeOptions::realMode(2)) {
        settings.requestTimeout = 3s;
        settings.resourceTimeout = 6s;
    }

    // Bases under `prefix`, so each case of a table gets its own answer.
    OpenMeteo client(const std::string& prefix = "") {
        // The bases are rewritten on each call, while the limits stay as the test left them. A
        // test that changes the time-outs must therefore do so before calling client().
        settings.searchURL = server.url("/geo" + prefix);
        settings.forecastURL = server.url(prefix);
        return OpenMeteo(rt, settings, httpGet());
    }

    template <class T>
    T run(rtm::Task<T> task) {
        // Drives the runtime until the task is done, then hands out its result; a failed task
        // throws here, which outcome() relies on.
        EXPECT_TRUE(rt.runUntil([&] { return task.done(); }, 15s));
        return std::move(task).result();
    }

    // What a forecast ended with: "ok", or the kind of failure.
    std::string outcome(rtm::Task<Days> task) {
        try {
            run(std::move(task));
            return "ok";
        } catch (const WeatherError& e) {
            switch (e.code()) {
                case WeatherIssue::badURL: return "badURL";
                case WeatherIssue::badServerResponse: return "badServerResponse";
                case WeatherIssue::cannotParseResponse: return "cannotParseResponse";
            }
        } catch (const Error<http::HttpIssue>& e) {
            // Time-outs get their own word. Other transport errors keep their message, so a
            // mismatch in a table shows what really happened.
            return e.code() == http::HttpIssue::timedOut ? "timedOut" : std::string("http: ") + e.what();
        } catch (const platform::json::JsonError&) {
            return "json";
        } catch (const rtm::Cancelled&) {
            return "cancelled";
        }
        return "?";
    }

    // Path and query of the requests the server saw, without the host, whose port belongs to the
    // local server.
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const auto& seen : server.seen()) out.push_back(seen.target);
        return out;
    }

    // Declared first so it outlives the server: stopping the server releases stalled answers.
    rtm::Runtime rt;
    LocalServer server;
    OpenMeteo::Settings settings;
};

TEST_F(OpenMeteoHttpTest, SearchSendsOneRequestAndKeepsEightDistinctPlaces) {
    nlohmann::json results = nlohmann::json::array();
    results.push_back(city("Genève", 46.20222, 6.14569, "Genève", "CH"));
    results.push_back(city("Genève bis", 46.20222, 6.14569, "Genève", "CH"));  // same coordinates
    results.push_back(city("Geneva", 41.8875, -88.30535, "Illinois", "US"));
    results.push_back(city("Genevad", 56.1, 12.95, nullptr, nullptr));
    results.push_back(city("Genève-Plage", 45.1, 1.1, "", ""));
    // Eleven entries in all: one repeats the first coordinates, which leaves ten, and the cap of
    // eight then keeps "Lieu 0" to "Lieu 3". The last place is thus latitude 10.5 + 3 = 13.5.
    for (int i = 0; i < 6; ++i) results.push_back(city("Lieu " + std::to_string(i), 10.5 + i, 20.25, "Région", "FR"));
    server.reply("/geo/v1/search", 200, nlohmann::json{{"results", results}, {"generationtime_ms", 0.8}}.dump(),
                 "application/json; charset=utf-8");
    server.start();
    auto c = client();

    EXPECT_TRUE(run(c.search("  a \n")).empty());
    // The trimmed text is one character long, so no request may have reached the server.
    EXPECT_TRUE(server.seen().empty());

    const auto places = run(c.search("  Genève\n"));
    // The spaces and the line break are trimmed before encoding, and "è" is sent as its two UTF-8
    // bytes.
    EXPECT_EQ(targets(), (std::vector<std::string>{"/geo/v1/search?name=Gen%C3%A8ve&count=8&language=fr"}));
    ASSERT_EQ(places.size(), 8u);
    EXPECT_EQ(places[0], (Place{"Genève · CH", 46.20222, 6.14569}));
    EXPECT_EQ(places[1], (Place{"Geneva · Illinois · US", 41.8875, -88.30535}));
    EXPECT_EQ(places[2].name, "Genevad");
    EXPECT_EQ(places[3].name, "Genève-Plage · ");
    EXPECT_EQ(places[7], (Place{"Lieu 3 · Région · FR", 13.5, 20.25}));
}

TEST_F(OpenMeteoHttpTest, SearchWithoutResultsGivesNoPlace) {
    // The answer has no "results" key at all, which means no match and not a decoding error.
    server.reply("/geo/v1/search", 200, R"({"generationtime_ms":0.3})", "application/json");
    server.start();
    auto c = client();
    EXPECT_TRUE(run(c.search("zz")).empty());
    // Shows that the empty list came from the answer: two characters are enough to send the
    // request.
    EXPECT_EQ(server.seen().size(), 1u);
}

// Seven local days from 27 March, across the spring clock change of 30 March; one day lacks its
// noon probability, and the first day's codes compete by priority.
TEST_F(OpenMeteoHttpTest, ForecastReducesDaytimeAcrossTheClockChange) {
    // The changed entries all lie on 27 and 28 March, before the clock change, as Hourly::at()
    // needs for its indexes to match local hours.
    auto h = Hourly::from("Europe/Zurich", 2025, 3, 27);
    h.list("weather_code")[Hourly::at(0, 9)] = 3;
    h.list("weather_code")[Hourly::at(0, 10)] = 61;
    h.list("weather_code")[Hourly::at(0, 11)] = 80;
    // Index 1 * 24 + 12 = 36 is noon of 28 March, so that day must be missing from the result
    // while its neighbours stay.
    h.list("precipitation_probability")[Hourly::at(1, 12)] = nullptr;
    h.list("precipitation_probability")[Hourly::at(0, 14)] = 70;
    h.list("wind_speed_10m")[Hourly::at(0, 15)] = 31.5;
    server.reply("/v1/forecast", 200, forecastBody(h), "application/json; charset=utf-8");
    server.start();
    auto c = client();

    const auto days = run(c.forecast(geneva));
    EXPECT_EQ(targets(),
              (std::vector<std::string>{"/v1/forecast?latitude=46.2044&longitude=6.1432&forecast_days=7&timezone=auto"
                                        "&timeformat=unixtime&hourly=apparent_temperature%2Cprecipitation_probability"
                                        "%2Cwind_speed_10m%2Cweather_code"}));
    std::vector<DayKey> keys;
    for (const auto& [key, f] : days) keys.push_back(key);
    // Six of the seven days remain, in ascending order, with 20250328 left out.
    EXPECT_EQ(keys, (std::vector<DayKey>{20250327, 20250329, 20250330, 20250331, 20250401, 20250402}));
    // Temperatures were not changed, so 7 and 20 are the bounds of the daytime hours. Rain 70
    // comes from 14 h, wind 31.5 from 15 h, and code 80 outranks 61 and 3.
    EXPECT_EQ(days.at(20250327), (model::Forecast{7, 20, 70, 31.5, 80}));
    // On the short day and after it the local hours 7 to 20 are still the daytime.
    for (DayKey key : {20250330, 20250331}) EXPECT_EQ(days.at(key), (model::Forecast{7, 20, 10, 5, 1})) << key;
}

TEST_F(OpenMeteoHttpTest, HostileAnswersFailWithoutBeingTrusted) {
    auto valid = forecastBody(Hourly::from("Europe/Zurich", 2025, 6, 10));
    auto unknownZone = Hourly::from("Europe/Zurich", 2025, 6, 10);
    unknownZone.body["timezone"] = "Europe/Atlantis";
    auto wrongType = Hourly::from("Europe/Zurich", 2025, 6, 10);
    // A single text among integer times is enough to fail decoding of the whole answer.
    wrongType.list("time")[3] = "2025-06-10T03:00";
    // The limit is tested from both sides: one byte more gives badServerResponse, with the size
    // announced or not, while exactly this many bytes are accepted and passed on to the JSON
    // parser.
    const std::size_t cap = settings.maxBodyBytes;

    struct Case {
        std::string name;
        std::function<void(LocalServer&, const std::string& path)> answer;
        std::string expected;
    };
    // The redirect points at the address of the "status200" case, which answers with a valid
    // forecast. A client that followed it would give "ok" and one request too many. The lambdas
    // hold references to the bodies above, which live until the end of the test.
    const std::vector<Case> cases = {
        {"status500", [&](LocalServer& s, const std::string& p) { s.reply(p, 500, valid, "application/json"); },
         "badServerResponse"},
        {"status304", [&](LocalServer& s, const std::string& p) { s.reply(p, 304, ""); }, "badServerResponse"},
        {"redirect", [](LocalServer& s, const std::string& p) { s.redirect(p, "/status200/v1/forecast"); },
         "badServerResponse"},
        {"status200", [&](LocalServer& s, const std::string& p) { s.reply(p, 200, valid, "application/json"); }, "ok"},
        {"malformed", [](LocalServer& s, const std::string& p) { s.reply(p, 200, R"({"timezone":"Europe/Zu)"); },
         "json"},
        {"wrongType", [&](LocalServer& s, const std::string& p) { s.reply(p, 200, wrongType.text()); }, "json"},
        {"htmlPage", [](LocalServer& s, const std::string& p) { s.reply(p, 200, "<html>Maintenance</html>", "text/html"); },
         "json"},
        {"unknownZone", [&](LocalServer& s, const std::string& p) { s.reply(p, 200, unknownZone.text()); },
         "cannotParseResponse"},
        {"overAnnounced", [&](LocalServer& s, const std::string& p) { s.big(p, cap + 1, true); }, "badServerResponse"},
        {"overChunked", [&](LocalServer& s, const std::string& p) { s.big(p, cap + 1, false); }, "badServerResponse"},
        // Exactly the cap is read in full, then fails as JSON.
        {"atCap", [&](LocalServer& s, const std::string& p) { s.big(p, cap, false); }, "json"},
    };
    // Every case has its own path, so all answers can be registered before the server starts.
    for (const auto& k : cases) k.answer(server, "/" + k.name + "/v1/forecast");
    server.start();

    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto before = server.seen().size();
        // The prefix selects the scripted answer: "/status500" leads to /status500/v1/forecast.
        auto c = client("/" + k.name);
        EXPECT_EQ(outcome(c.forecast(geneva)), k.expected);
        // One request each: the redirect is never followed.
        EXPECT_EQ(server.seen().size(), before + 1);
    }
    EXPECT_EQ(server.seen().size(), cases.size());
}

TEST_F(OpenMeteoHttpTest, StallsEndWithTheTimeOuts) {
    // Two ways of being slow: this path starts a body and then falls silent, while the next keeps
    // sending at short intervals and never finishes.
    server.stall("/idle/v1/forecast", R"({"timezone":)");
    server.trickle("/slow/v1/forecast", 50ms);
    server.start();

    // Only the limit on silence can act here, since the limit on the whole exchange is 20 s.
    // Ending within 5 s shows that the shorter one did it.
    settings.requestTimeout = 300ms;
    settings.resourceTimeout = 20s;
    const auto idleStart = std::chrono::steady_clock::now();
    EXPECT_EQ(outcome(client("/idle").forecast(geneva)), "timedOut");
    EXPECT_LT(std::chrono::steady_clock::now() - idleStart, 5s);

    // Never idle, but the whole exchange has its own limit.
    settings.requestTimeout = 5s;
    // The roles are swapped: pauses of 50 ms never reach the 5 s limit on silence, so only the
    // total of 600 ms can end this exchange. A client that watched idle time alone would keep
    // reading.
    settings.resourceTimeout = 600ms;
    const auto slowStart = std::chrono::steady_clock::now();
    EXPECT_EQ(outcome(client("/slow").forecast(geneva)), "timedOut");
    EXPECT_LT(std::chrono::steady_clock::now() - slowStart, 5s);
}

TEST_F(OpenMeteoHttpTest, CancellingTheCallerEndsTheExchange) {
    server.stall("/v1/forecast");
    server.start();
    // Both limits are far above the 5 s checked at the end, so a quick finish can only come from
    // the cancellation and not from a time-out.
    settings.requestTimeout = 20s;
    settings.resourceTimeout = 20s;
    auto c = client();
    auto task = c.forecast(geneva);
    // Waits until the server has seen the request, so that the cancellation meets an exchange
    // already under way and not one still to be sent.
    ASSERT_TRUE(rt.runUntil([&] { return !server.seen().empty(); }, 5s));
    const auto start = std::chrono::steady_clock::now();
    task.cancel();
    // outcome() goes on driving the runtime, which the cancelled task needs in order to finish.
    EXPECT_EQ(outcome(std::move(task)), "cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(OpenMeteoHttpTest, RefusedConnectionStaysTheTransportsError) {
    server.start();
    auto c = client();
    // The server is started and then stopped, so the client holds a well-formed address at which
    // nothing listens any more.
    server.stop();
    try {
        run(c.forecast(geneva));
        FAIL() << "answered";
    } catch (const Error<http::HttpIssue>& e) {
        // A failed connection keeps the HTTP layer's own error type and is not turned into a
        // WeatherError. Another exception type would not be caught here and would fail the test.
        EXPECT_EQ(e.code(), http::HttpIssue::cannotConnect);
    }
}

}  // namespace
}  // namespace brindlery::weather
