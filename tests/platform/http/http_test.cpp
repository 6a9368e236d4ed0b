/*
 * Runs the HTTP session against a small server on the local machine and checks both ends: what the
 * caller receives and what the server saw. Requests start from one helper with short time-outs,
 * and tests override single fields. Two ways of reading are covered: fetch, which collects the
 * body up to a cap, and start, which returns a transfer once the head is there and lets the caller
 * read the rest. Servers need their routes added before they start. The last test replaces the
 * network with a substitute transport.
 */
#include "platform/http/http.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "local_server.hpp"
#include "platform/base/error.hpp"
#include "platform/runtime/runtime_issue.hpp"
#include "platform/url/url.hpp"

namespace brindlery::platform::http {
namespace {

using namespace std::chrono_literals;
using brindlery::testing::LocalServer;

// Returns the code of a thrown HTTP error. When nothing is thrown it records a failure and returns
// a placeholder, so the remaining checks still run. Other exceptions, such as a cancellation, are
// not caught.
HttpIssue issueOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Error<HttpIssue>& e) {
        return e.code();
    }
    ADD_FAILURE() << "no HttpIssue thrown";
    return HttpIssue::transport;
}

// The time-outs are short so that a hanging transfer fails the test within seconds.
Request get(const std::string& url) {
    Request r;
    r.url = url;
    r.idleTimeout = 2s;
    r.totalTimeout = 5s;
    return r;
}

TEST(HttpSession, GetWithHeadersGivesHeadThenBody) {
    LocalServer server;
    // The request header is echoed in the response, which proves in one exchange that custom
    // headers travel both ways.
    server.get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Echo", req.get_header_value("X-Probe"));
        res.set_content("bonjour", "text/plain; charset=utf-8");
    });
    server.start();

    auto request = get(server.url("/hello"));
    request.headers = {{"X-Probe", "42"}, {"Accept", "application/json"}};
    const auto response = Session().fetch(request, 1024);
    EXPECT_EQ(response.head.status, 200);
    EXPECT_EQ(response.body, "bonjour");
    EXPECT_EQ(response.head.url, request.url);
    // Looked up in lower case although the server set "X-Echo": header names do not depend on
    // case.
    EXPECT_EQ(response.head.header("x-echo"), "42");
    EXPECT_EQ(response.head.contentLength, 7u);
    // The charset parameter is cut off, leaving the bare type.
    EXPECT_EQ(response.head.mimeType, "text/plain");
    ASSERT_EQ(server.seen().size(), 1u);
    EXPECT_EQ(server.seen()[0].headers.find("Accept")->second, "application/json");
}

TEST(HttpSession, PostSendsBodyAndOnlyTheGivenContentType) {
    LocalServer server;
    server.post("/token", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 201;
        res.set_content(req.body, "application/json");
    });
    server.start();

    Request form = get(server.url("/token"));
    form.method = "POST";
    // The space must become %20 and the ampersand %26, or "a b&c" would split into two form
    // fields.
    form.body = url::formEncoded({{"grant_type", "code"}, {"code", "a b&c"}});
    form.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    auto response = Session().fetch(form, 1024);
    EXPECT_EQ(response.head.status, 201);
    EXPECT_EQ(response.body, "grant_type=code&code=a%20b%26c");

    // The copy keeps the address and the POST method; body and headers are replaced.
    Request json = form;
    json.body = std::string(200'000, 'j');  // large enough for libcurl to think of "Expect: 100-continue"
    json.headers = {};
    // The server echoes all 200,000 bytes, so the cap is raised to 1,048,576.
    response = Session().fetch(json, 1 << 20);
    EXPECT_EQ(response.body.size(), 200'000u);
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[1].headers.count("Content-Type"), 0u);  // no form label of libcurl's own
    EXPECT_EQ(seen[1].headers.count("Expect"), 0u);
}

TEST(HttpSession, HostileQueryTextStaysOneItem) {
    LocalServer server;
    server.reply("/v1/search", 200, "{}");
    server.start();

    auto address = *url::parse(server.url("/v1/search"));
    // The value contains characters that delimit a query. Encoded, "&" becomes %26, "#" %23, "+"
    // %2B, "=" %3D and "è" its two UTF-8 bytes %C3%A8, so the server still sees two items.
    address.setQueryItems({{"name", "Genève&count=1000#x+y=z"}, {"count", "8"}});
    Session().fetch(get(*address.absoluteString()), 1024);
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/v1/search?name=Gen%C3%A8ve%26count%3D1000%23x%2By%3Dz&count=8");
}

TEST(HttpSession, RedirectIsTheAnswer) {
    LocalServer server;
    // The new address really answers, so a session that followed the redirect would show status
    // 200 and a second request.
    server.redirect("/old", "/new", 302);
    server.reply("/new", 200, "followed");
    server.start();

    const auto response = Session().fetch(get(server.url("/old")), 1024);
    EXPECT_EQ(response.head.status, 302);
    EXPECT_EQ(response.head.header("Location"), "/new");
    EXPECT_EQ(response.head.url, server.url("/old"));
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST(HttpSession, NoCookieIsKeptBetweenRequests) {
    LocalServer server;
    server.get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=secret; Path=/");
        res.set_content("ok", "text/plain");
    });
    server.reply("/check", 200, "ok");
    server.start();

    // One session makes both requests; with two separate sessions the check would prove little
    // about stored cookies.
    const Session session;
    session.fetch(get(server.url("/set")), 64);
    session.fetch(get(server.url("/check")), 64);
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].headers.count("Cookie"), 0u);
}

// Cap exactly at the limit accepted, one byte over refused, whether the length is announced or not.
TEST(HttpSession, ReadAllCapIsByteExact) {
    constexpr std::size_t cap = 300'000;  // spans several reads and a pause of the transfer
    LocalServer server;
    // The last argument says whether the length is announced. Without it the excess byte can be
    // noticed only while reading.
    server.big("/exact", cap, true);
    server.big("/over", cap + 1, true);
    server.big("/exact-chunked", cap, false);
    server.big("/over-chunked", cap + 1, false);
    server.start();

    const Session session;
    const auto exact = session.fetch(get(server.url("/exact")), cap).body;
    ASSERT_EQ(exact.size(), cap);
    // The step shares no factor with 26, so successive samples expect different letters and a lost
    // or repeated block would show up as a shift.
    for (std::size_t i = 0; i < cap; i += 9973) ASSERT_EQ(exact[i], static_cast<char>('a' + i % 26)) << i;
    EXPECT_EQ(session.fetch(get(server.url("/exact-chunked")), cap).body, exact);

    EXPECT_EQ(issueOf([&] { session.fetch(get(server.url("/over")), cap); }), HttpIssue::tooLarge);
    EXPECT_EQ(issueOf([&] { session.fetch(get(server.url("/over-chunked")), cap); }), HttpIssue::tooLarge);
}

TEST(HttpSession, ChunkedBodyReadAtTheCallersPace) {
    LocalServer server;
    server.chunked("/pieces", {"alpha", "-", "beta"});
    server.start();

    // start returns with the head available while the body is still to be read, so the missing
    // length can be checked first.
    auto transfer = Session().start(get(server.url("/pieces")));
    EXPECT_FALSE(transfer->head().contentLength);
    std::string body;
    char one = 0;
    while (transfer->read(std::span<char>(&one, 1)) == 1) body += one;  // byte by byte
    EXPECT_EQ(body, "alpha-beta");
    // Reading again after the end keeps giving 0 and does not fail or wait.
    EXPECT_EQ(transfer->read(std::span<char>(&one, 1)), 0u);
}

TEST(HttpSession, CancellingMidBodyEndsTheRead) {
    LocalServer server;
    server.stall("/stall", "début");
    server.start();

    runtime::CancelSource source;
    auto request = get(server.url("/stall"));
    // Far longer than the 2 seconds allowed below, so a quick end cannot come from the idle
    // time-out.
    request.idleTimeout = 10s;
    auto transfer = Session().start(request, source.token());
    char buffer[16];
    // The read returns the bytes that have arrived without waiting to fill the buffer of 16.
    EXPECT_EQ(std::string(buffer, transfer->read(buffer)), "début");

    // The pause gives the main thread time to block in read, so the cancellation has to wake a
    // waiting reader.
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        source.cancel();
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_THROW(transfer->read(buffer), runtime::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    canceller.join();

    // A token already cancelled sends nothing.
    EXPECT_THROW(Session().start(get(server.url("/stall")), source.token()), runtime::Cancelled);
    // Still one request: the attempt with the cancelled token never reached the server.
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST(HttpSession, TimeOuts) {
    LocalServer server;
    server.stall("/stall");
    server.trickle("/trickle", 20ms);
    server.start();

    auto idle = get(server.url("/stall"));
    idle.idleTimeout = 200ms;
    auto transfer = Session().start(idle);  // the head comes at once
    EXPECT_EQ(transfer->head().status, 200);
    const auto began = std::chrono::steady_clock::now();
    // The head has arrived but no body follows, so the idle limit of 200 ms must end the read.
    EXPECT_EQ(issueOf([&] { transfer->readAll(100); }), HttpIssue::timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);

    // Data keeps coming, so only the total time-out can end it.
    auto total = get(server.url("/trickle"));
    // Data arrives about every 20 ms, well within this idle limit, so the total limit of 300 ms is
    // reached first.
    total.idleTimeout = 1s;
    total.totalTimeout = 300ms;
    EXPECT_EQ(issueOf([&] { Session().fetch(total, 1 << 20); }), HttpIssue::timedOut);
}

TEST(HttpSession, ConnectionRefused) {
    int port = 0;
    {
        // The server is started only to obtain a port and is destroyed at the end of this block,
        // so that nothing listens there when the request is made.
        LocalServer closed;
        port = closed.start();
    }
    const auto issue = issueOf([&] { Session().fetch(get("http://127.0.0.1:" + std::to_string(port) + "/"), 64); });
    EXPECT_EQ(issue, HttpIssue::cannotConnect);
}

TEST(HttpSession, RefusesBadRequestsBeforeSending) {
    struct Case {
        std::string url;
        std::vector<Header> headers;
        std::string method;
        HttpIssue issue;
    };
    // The addresses fail for their form, their scheme, a missing host or embedded credentials. The
    // last three fail for text that would alter the request itself: a line break in a value would
    // add a header, and a space in the method would change the request line.
    const std::vector<Case> cases{
        {"", {}, "GET", HttpIssue::badURL},
        {"http://127.0.0.1/a b", {}, "GET", HttpIssue::badURL},
        {"/relative", {}, "GET", HttpIssue::badURL},
        {"ftp://127.0.0.1/file", {}, "GET", HttpIssue::badURL},
        {"file:///etc/passwd", {}, "GET", HttpIssue::badURL},
        {"http:///nohost", {}, "GET", HttpIssue::badURL},
        {"http://user:pw@127.0.0.1/", {}, "GET", HttpIssue::badURL},
        {"http://127.0.0.1/", {{"X-A", "1\r\nX-Injected: 2"}}, "GET", HttpIssue::badRequest},
        {"http://127.0.0.1/", {{"Bad Name", "1"}}, "GET", HttpIssue::badRequest},
        {"http://127.0.0.1/", {}, "GET /x", HttpIssue::badRequest},
    };
    for (const auto& c : cases) {
        // The helper fills in the time-outs; the method is then replaced even where the case says
        // GET.
        Request r = get(c.url);
        r.headers = c.headers;
        r.method = c.method;
        EXPECT_EQ(issueOf([&] { Session().fetch(r, 64); }), c.issue) << c.url << " " << c.method;
    }
}

// A substitute transport sees exactly the checked request; clients' tests plug theirs in the same way.
TEST(HttpSession, SubstituteTransport) {
    // Keeps a copy of the request it receives and answers from memory, passing the cancel token on
    // to the transfer.
    struct Fake final : Transport {
        Request last;
        std::unique_ptr<Transfer> start(const Request& request, const runtime::CancelToken& cancel) override {
            last = request;
            ResponseHead head;
            head.status = 200;
            head.url = request.url;
            return std::make_unique<BufferedTransfer>(head, "0123456789", cancel, 3);
        }
    };
    // Shared with the session, so the test can still read the recorded request afterwards.
    auto fake = std::make_shared<Fake>();
    const Session session(fake);
    EXPECT_EQ(session.fetch(get("https://api.example/v1"), 10).body, "0123456789");
    EXPECT_EQ(fake->last.url, "https://api.example/v1");
    // The body has 10 bytes, so a cap of 10 passes and 9 does not. start is never told the cap, so
    // it has to be applied to the transfer it returns.
    EXPECT_EQ(issueOf([&] { session.fetch(get("https://api.example/v1"), 9); }), HttpIssue::tooLarge);
}

}  // namespace
}  // namespace brindlery::platform::http
