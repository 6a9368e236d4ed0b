/*
 * Validates HTTP requests, hands them to a transport and collects the answers under a byte cap. A
 * fetch runs in a fixed order: the request is checked, then the cancel token, then the transport
 * returns a transfer whose body is drained before its head is copied out. Refusals made here are
 * thrown as Error<HttpIssue>. BufferedTransfer follows the same read contract from memory, where a
 * read of 0 bytes means the body has ended.
 */
#include "platform/http/http.hpp"

#include <algorithm>

#include "platform/base/error.hpp"
#include "platform/runtime/runtime_issue.hpp"
#include "platform/runtime/task.hpp"
#include "platform/url/url.hpp"

namespace brindlery::platform::http {

std::string message(HttpIssue issue) {
    switch (issue) {
        case HttpIssue::badURL: return "L’adresse demandée n’est pas valide.";
        case HttpIssue::badRequest: return "La requête HTTP n’est pas valide.";
        case HttpIssue::timedOut: return "Le serveur n’a pas répondu à temps : ";
        case HttpIssue::cannotConnect: return "Connexion au serveur impossible : ";
        case HttpIssue::tooLarge: return "La réponse du serveur est trop volumineuse.";
        case HttpIssue::transport: return "L’échange avec le serveur a échoué : ";
    }
    // Reached only for a value outside the enumeration, since each listed issue returns from the
    // switch.
    return "Erreur réseau.";
}

namespace {

// Folds only ASCII A–Z, by adding 32 ('K' 75 becomes 'k' 107), so the result doesn't depend on the
// locale. Sizes are compared first, which keeps std::equal from reading past the end of b.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// The first match wins and later duplicates are ignored. The value is copied, so it stays valid
// after the headers are gone.
std::optional<std::string> findHeader(const std::vector<Header>& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return std::nullopt;
}

// RFC 9110 token characters, for methods and header names.
bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

// A value with CR, LF or NUL would end the header early and let text add headers of its own.
bool isHeaderValue(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const { return findHeader(headers, name); }
std::optional<std::string> ResponseHead::header(std::string_view name) const { return findHeader(headers, name); }

std::string Transfer::readAll(std::size_t maxBytes) {
    const auto& announced = head().contentLength;
    if (announced && *announced > maxBytes) throw Error<HttpIssue>(HttpIssue::tooLarge);
    std::string body;
    // The room is taken once from the announced length, within reason: the length is the server's word.
    if (announced) body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*announced, 32u << 20)));
    constexpr std::size_t step = 65536;
    while (true) {
        // The size test at the end of each round keeps the body within the cap here, so the
        // subtraction can't wrap. With a cap of 100, a 100-byte body leaves room 0, one more byte
        // is asked for, and a read of 0 ends the loop; a 101st byte throws. If room is the largest
        // size_t, room + 1 wraps to 0, hence the fallback to a full step.
        const std::size_t room = maxBytes - body.size();
        // One byte beyond the cap is asked for, so a body of exactly the cap is told apart from a longer one.
        const std::size_t want = std::min(step, room + 1 == 0 ? step : room + 1);
        const std::size_t size = body.size();
        body.resize(size + want);
        const std::size_t got = read(std::span<char>(body.data() + size, want));
        // Cuts off the zero padding that the earlier resize added beyond what arrived. This must
        // come before the end test, or the returned body would carry the padding.
        body.resize(size + got);
        if (got == 0) break;
        if (body.size() > maxBytes) throw Error<HttpIssue>(HttpIssue::tooLarge);
    }
    return body;
}

// A chunk of 0 is raised to 1, because otherwise each read would return 0 and look like the end of
// the body.
BufferedTransfer::BufferedTransfer(ResponseHead head, std::string body, runtime::CancelToken cancel, std::size_t chunk)
    : head_(std::move(head)), body_(std::move(body)), cancel_(std::move(cancel)), chunk_(std::max<std::size_t>(chunk, 1)) {}

// The token is checked on every read, even at the end. With 20000 bytes, a chunk of 16384 and a
// larger buffer, reads give 16384, 3616, then 0.
std::size_t BufferedTransfer::read(std::span<char> buffer) {
    cancel_.check();
    const std::size_t n = std::min({buffer.size(), chunk_, body_.size() - offset_});
    std::copy_n(body_.data() + offset_, n, buffer.data());
    offset_ += n;
    return n;
}

runtime::CancelToken currentCancelToken() {
    if (const auto* token = runtime::detail::currentToken()) return *token;
    return {};
}

Session::Session() : Session(curlTransport()) {}
Session::Session(std::shared_ptr<Transport> transport) : transport_(std::move(transport)) {}

// The first failed test decides the issue thrown: the address is examined first, then the method,
// the headers and the time-outs.
void Session::check(const Request& request) {
    const auto parsed = url::parse(request.url);
    if (!parsed || !parsed->absoluteString()) throw Error<HttpIssue>(HttpIssue::badURL);
    if (!sameName(parsed->scheme, "http") && !sameName(parsed->scheme, "https")) throw Error<HttpIssue>(HttpIssue::badURL);
    if (!parsed->host || parsed->host->empty()) throw Error<HttpIssue>(HttpIssue::badURL);
    // Credentials in an address end up in logs and histories; no client of ours needs them.
    if (parsed->user || parsed->password) throw Error<HttpIssue>(HttpIssue::badURL);
    if (!isToken(request.method)) throw Error<HttpIssue>(HttpIssue::badRequest);
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isHeaderValue(value)) throw Error<HttpIssue>(HttpIssue::badRequest);
    }
    if (request.idleTimeout.count() <= 0 || request.totalTimeout.count() <= 0) throw Error<HttpIssue>(HttpIssue::badRequest);
}

// The request is checked before the token, so a malformed request is reported as such even when
// the task is already cancelled.
std::unique_ptr<Transfer> Session::start(const Request& request, const runtime::CancelToken& cancel) const {
    check(request);
    cancel.check();
    return transport_->start(request, cancel);
}

Response Session::fetch(const Request& request, std::size_t maxBytes, const runtime::CancelToken& cancel) const {
    auto transfer = start(request, cancel);
    Response response;
    response.body = transfer->readAll(maxBytes);
    // Copied because the transfer is destroyed on return. If readAll throws, no partial response
    // reaches the caller.
    response.head = transfer->head();
    return response;
}

}  // namespace brindlery::platform::http
