/*
 * Checks the client's requests and its handling of answers with a scripted GET in place of the
 * network. The fixture holds the answer to give and the list of addresses asked for, and the
 * manual runtime moves only when a test drives it. Tests set the answer or the base addresses,
 * start a call, run it to the end, then compare the addresses, the result or the error.
 */
#include <gtest/gtest.h>

#include "hourly_fixture.hpp"
#include "platform/json/json_issue.hpp"
#include "weather/open_meteo.hpp"
#include "weather/weather_issue.hpp"

namespace brindlery::weather {
namespace {

namespace rtm = platform::runtime;

// The client over a scripted GET: records every address and answers as told.
class OpenMeteoClientTest : public ::testing::Test {
protected:
    OpenMeteoClientTest() : rt(rtm::RuntimeOptions::manualMode()) {
        // One base ends in a path and a slash, the other in a bare port; both must join to
        // "/v1/..." without a doubled or missing slash.
        settings.searchURL = "http://127.0.0.1:8080/geo/";
        settings.forecastURL = "http://127.0.0.1:8081";
    }

    OpenMeteo client() {
        return OpenMeteo(rt, settings, [this](const std::string& url, const OpenMeteo::Settings&,
                                              const rtm::CancelToken&) {
            // The answer is read at the time of the call, so a test can change it after building
            // the client. The callback refers to the fixture's own members.
            urls.push_back(url);
            return answer;
        });
    }

    template <class T>
    T run(rtm::Task<T> task) {
        rt.runUntilIdle();
        EXPECT_TRUE(task.done());
        return std::move(task).result();
    }

    // Gives no value when the task succeeds. Errors other than WeatherError pass through, so a
    // JsonError is not mistaken for one of the listed issues.
    template <class T>
    std::optional<WeatherIssue> issueOf(rtm::Task<T> task) {
        try {
            run(std::move(task));
        } catch (const WeatherError& e) {
            return e.code();
        }
        return std::nullopt;
    }

    rtm::Runtime rt;
    OpenMeteo::Settings settings;
    OpenMeteo::Answer answer{true, 200, "{}"};
    std::vector<std::string> urls;
};

TEST_F(OpenMeteoClientTest, SearchSendsNothingBelowTwoCharacters) {
    auto c = client();
    // The length is counted after trimming and in characters, not bytes: "é" takes two bytes in
    // UTF-8 but is still too short.
    for (const char* text : {"", "  a \n", " é ", "\t"}) EXPECT_TRUE(run(c.search(text)).empty()) << text;
    EXPECT_TRUE(urls.empty());
    answer.body = R"({"results":[{"name":"Genève","latitude":46.20222,"longitude":6.14569,"country_code":"CH"}]})";
    const auto places = run(c.search("  Ge "));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "http://127.0.0.1:8080/geo/v1/search?name=Ge&count=8&language=fr");
    EXPECT_EQ(places, (std::vector<Place>{{"Genève · CH", 46.20222, 6.14569}}));
}

TEST_F(OpenMeteoClientTest, TypedTextCannotAddQueryItems) {
    auto c = client();
    // The characters that would split the query are percent-encoded: "&" becomes %26, "#" %23 and
    // "+" %2B, and "é" becomes its two bytes %C3%A9. The client's own count=8 stays the only count
    // item.
    run(c.search("Saint-Gall&count=100#x=1+2 é/?"));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0],
              "http://127.0.0.1:8080/geo/v1/search?name=Saint-Gall%26count%3D100%23x%3D1%2B2%20%C3%A9%2F%3F"
              "&count=8&language=fr");
}

TEST_F(OpenMeteoClientTest, ForecastAsksForSevenHourlyDaysAtTheExactCoordinates) {
    answer.body = testing::Hourly::from("Europe/Zurich", 2025, 6, 10).text();
    auto c = client();
    // The longitude works out to -0.0000001, which must reach the address as -1e-07 and not be
    // rounded to zero.
    const auto days = run(c.forecast({"Genève", 46.2044, -0.1 + 0.2 * 0.5 - 0.0000001}));
    EXPECT_EQ(days.size(), 7u);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0],
              "http://127.0.0.1:8081/v1/forecast?latitude=46.2044&longitude=-1e-07&forecast_days=7&timezone=auto"
              "&timeformat=unixtime&hourly=apparent_temperature%2Cprecipitation_probability%2Cwind_speed_10m%2C"
              "weather_code");
}

TEST_F(OpenMeteoClientTest, AnswerFaults) {
    auto c = client();
    struct Case {
        OpenMeteo::Answer answer;
        WeatherIssue issue;
    };
    // Statuses 500, 304 and 302 are refused before the body matters: the 500 carries a valid
    // forecast. So does the entry whose first field is false. A body one byte over the limit is
    // refused too.
    const Case cases[] = {
        {{true, 500, testing::Hourly::from("UTC", 2025, 6, 10).text()}, WeatherIssue::badServerResponse},
        {{true, 304, ""}, WeatherIssue::badServerResponse},
        {{true, 302, ""}, WeatherIssue::badServerResponse},
        {{false, 200, testing::Hourly::from("UTC", 2025, 6, 10).text()}, WeatherIssue::badServerResponse},
        {{true, 200, std::string(settings.maxBodyBytes + 1, ' ')}, WeatherIssue::badServerResponse},
        {{true, 200, R"({"timezone":"Nowhere/City","hourly":{"time":[],"apparent_temperature":[],)"
                     R"("precipitation_probability":[],"wind_speed_10m":[],"weather_code":[]}})"},
         WeatherIssue::cannotParseResponse},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer.status);
        answer = k.answer;
        EXPECT_EQ(issueOf(c.forecast(Place{"Genève", 46.2044, 6.1432})), k.issue);
    }
    answer = {true, 200, "{\"timezone\":"};
    // Broken JSON keeps its own error type and is not turned into a WeatherIssue, which is why
    // issueOf is not used here.
    EXPECT_THROW(run(c.forecast(Place{"Genève", 46.2044, 6.1432})), platform::json::JsonError);
    answer = {true, 200, R"({"results":[{"name":3,"latitude":1,"longitude":2}]})"};
    EXPECT_THROW(run(c.search("Genève")), platform::json::JsonError);
}

TEST_F(OpenMeteoClientTest, BadBaseAddressSendsNothing) {
    for (const char* base : {"", "ftp://example.org", "http://", "http://host/a b", "http://host/?q=1",
                             "http://user@host", "file:///etc/passwd", "127.0.0.1:8080"}) {
        SCOPED_TRACE(base);
        // The base is set before client() is called, so each client gets the address under test.
        settings.forecastURL = base;
        auto c = client();
        EXPECT_EQ(issueOf(c.forecast(Place{"Genève", 46.2044, 6.1432})), WeatherIssue::badURL);
    }
    // Checked after the loop: no bad base may have led to a call of the GET.
    EXPECT_TRUE(urls.empty());
}

TEST_F(OpenMeteoClientTest, CancellationDropsTheAnswer) {
    answer.body = testing::Hourly::from("Europe/Zurich", 2025, 6, 10).text();
    auto c = client();
    auto task = c.forecast(Place{"Genève", 46.2044, 6.1432});
    // A valid answer stands ready, yet the task must finish with Cancelled and not deliver it.
    task.cancel();
    rt.runUntilIdle();
    ASSERT_TRUE(task.done());
    EXPECT_THROW(task.result(), rtm::Cancelled);
}

}  // namespace
}  // namespace brindlery::weather
