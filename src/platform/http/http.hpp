#pragma once
// HTTP exchanges for the network clients: an ephemeral session that stores nothing between
// requests (no cookies, no cache, no credentials, no .netrc), never follows a redirect (a 3xx is
// the answer), always verifies TLS, speaks only http and https, and ignores proxy settings of the
// environment.
//
// An exchange gives the response head first, then the body as a stream the caller reads at its
// own pace and may stop at any byte; `readAll(maxBytes)` is the byte-exact cap. Every call blocks
// the calling thread until the network answers: run them off the main thread (a background job).
// Cancellation comes from the caller's token (by default the token of the task running on this
// thread) and ends the call with `runtime::Cancelled`, even in the middle of a body.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/cancel.hpp"

namespace brindlery::platform::http {

enum class HttpIssue {
    badURL,         // not an absolute http(s) URL, or one carrying user-info
    badRequest,     // a method or header that would not make a single well-formed request
    timedOut,       // no data for the idle time-out, or the whole exchange beyond its total time-out
    cannotConnect,  // name not resolved, or connection refused or unreachable
    tooLarge,       // the body is longer than the reader's cap
    transport,      // any other failure of the exchange (TLS, connection lost, bad answer…)
};

std::string message(HttpIssue issue);

using Header = std::pair<std::string, std::string>;

struct Request {
    std::string method = "GET";
    std::string url;  // absolute http or https URL
    std::vector<Header> headers;
    std::string body;  // sent when not empty
    // The longest wait for data (connecting, sending, or receiving), and the longest a whole
    // exchange may take, body included.
    std::chrono::milliseconds idleTimeout{60'000};
    std::chrono::milliseconds totalTimeout{180'000};

    bool operator==(const Request&) const = default;

    // The first header of that name (ASCII case-insensitive).
    std::optional<std::string> header(std::string_view name) const;
};

struct ResponseHead {
    int status = 0;
    std::string url;                           // the URL that answered (no redirect is followed)
    std::vector<Header> headers;               // in order, names as sent
    std::optional<std::uint64_t> contentLength;  // as announced; absent when unknown or unreadable
    std::string mimeType;                      // Content-Type without parameters, lower case

    bool operator==(const ResponseHead&) const = default;

    std::optional<std::string> header(std::string_view name) const;
};

struct Response {
    ResponseHead head;
    std::string body;

    bool operator==(const Response&) const = default;
};

// One exchange whose head has arrived. Dropping it stops the transfer.
class Transfer {
public:
    virtual ~Transfer() = default;

    virtual const ResponseHead& head() const = 0;
    // Up to `buffer.size()` bytes of the body; 0 at its end. Blocks until some arrive.
    // Throws `Error<HttpIssue>` or `runtime::Cancelled`.
    virtual std::size_t read(std::span<char> buffer) = 0;

    // The rest of the body. An announced length above `maxBytes` fails before reading; a body of
    // exactly `maxBytes` is accepted, one byte more fails with `tooLarge`.
    std::string readAll(std::size_t maxBytes);
};

// Where exchanges are carried: libcurl in the program, a substitute in clients' tests.
class Transport {
public:
    virtual ~Transport() = default;
    // Sends the request (already checked by `Session`) and waits for the response head.
    virtual std::unique_ptr<Transfer> start(const Request& request, const runtime::CancelToken& cancel) = 0;
};

// The real transport. Each exchange uses its own connection, so nothing is shared between them.
std::shared_ptr<Transport> curlTransport();

// A transfer over a head and a body already at hand, for substitute transports. Reads give at
// most `chunk` bytes at a time and honour the token.
class BufferedTransfer final : public Transfer {
public:
    BufferedTransfer(ResponseHead head, std::string body, runtime::CancelToken cancel = {},
                     std::size_t chunk = 16384);

    const ResponseHead& head() const override { return head_; }
    std::size_t read(std::span<char> buffer) override;

private:
    ResponseHead head_;
    std::string body_;
    runtime::CancelToken cancel_;
    std::size_t chunk_;
    std::size_t offset_ = 0;
};

// The token of the task running on this thread, or one that is never cancelled.
runtime::CancelToken currentCancelToken();

// What the network clients hold. Cheap to copy; thread-safe.
class Session {
public:
    // The libcurl transport.
    Session();
    explicit Session(std::shared_ptr<Transport> transport);

    // Checks the request (`badURL`, `badRequest`), sends it and waits for the head.
    std::unique_ptr<Transfer> start(const Request& request,
                                    const runtime::CancelToken& cancel = currentCancelToken()) const;
    // The head and the whole body, capped as `Transfer::readAll`.
    Response fetch(const Request& request, std::size_t maxBytes,
                   const runtime::CancelToken& cancel = currentCancelToken()) const;

    // Throws `badURL` or `badRequest` for a request that must not be sent.
    static void check(const Request& request);

private:
    std::shared_ptr<Transport> transport_;
};

}  // namespace brindlery::platform::http
