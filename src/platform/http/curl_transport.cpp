// The libcurl transport. Each exchange owns one easy handle in its own multi handle, driven on
// the calling thread: the head is awaited in `start`, and the body only moves while the caller
// reads, so a slow reader holds back the network instead of filling memory (the transfer is paused
// once a little is buffered).

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

#include "platform/base/error.hpp"
#include "platform/http/http.hpp"
#include "platform/runtime/runtime_issue.hpp"

namespace brindlery::platform::http {

namespace {

using Clock = std::chrono::steady_clock;

// Buffered body bytes beyond which the transfer waits for the reader.
constexpr std::size_t highWater = 256 * 1024;

// call_once makes threads that start their first transfers together wait until the one
// initialisation has finished.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// The whole text must be one decimal number: "120" gives 120, while "", "-1", "12, 12" or a value
// past 64 bits gives nullopt, so a bad length counts as unknown.
std::optional<std::uint64_t> parseLength(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string mimeTypeOf(const std::optional<std::string>& contentType) {
    if (!contentType) return {};
    // "Text/HTML; charset=utf-8" is cut at the ';' and becomes "text/html"; without a ';' find
    // returns npos and substr keeps the whole value.
    std::string type = trimmed(std::string_view(*contentType).substr(0, contentType->find(';')));
    std::transform(type.begin(), type.end(), type.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return type;
}

// What the cancellation callback may touch: it can run on any thread, and after the transfer is gone.
struct Waker {
    // Held around both the wakeup and the clearing of multi, so the handle cannot be freed while
    // another thread is waking it.
    std::mutex mutex;
    CURLM* multi = nullptr;
    // Atomic because the transfer's thread reads it without taking the mutex.
    std::atomic<bool> cancelled{false};
};

// One request and its answer. awaitHead must run before head() or read() is used. The libcurl
// callbacks run inside calls made by the thread that drives the transfer, so only waker_ is shared
// with other threads. Copying is barred because libcurl holds pointers to this object, its error
// buffer and its body.
class CurlTransfer final : public Transfer {
public:
    CurlTransfer(const Request& request, const runtime::CancelToken& cancel);
    ~CurlTransfer() override;
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    void awaitHead();
    const ResponseHead& head() const override { return head_; }
    std::size_t read(std::span<char> buffer) override;

private:
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);

    template <class Enough>
    void drive(Enough enough);
    [[noreturn]] void fail() const;
    std::size_t buffered() const { return buffer_.size() - offset_; }

    std::string body_;  // libcurl reads the request body from here
    std::chrono::milliseconds idle_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::shared_ptr<Waker> waker_ = std::make_shared<Waker>();
    runtime::CancelRegistration registration_;
    char error_[CURL_ERROR_SIZE] = {};

    ResponseHead head_;
    std::vector<Header> pending_;  // headers of the answer being received
    bool headDone_ = false;
    std::string buffer_;
    // Bytes before offset_ have been handed out; those from offset_ to the end of buffer_ are
    // still unread.
    std::size_t offset_ = 0;
    bool paused_ = false;
    bool finished_ = false;
    // Has a meaning only once finished_ is true.
    CURLcode result_ = CURLE_OK;
    Clock::time_point lastActivity_ = Clock::now();
    curl_off_t lastDown_ = 0;
    curl_off_t lastUp_ = 0;
};

CurlTransfer::CurlTransfer(const Request& request, const runtime::CancelToken& cancel)
    : body_(request.body), idle_(request.idleTimeout) {
    globalInit();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!easy_ || !multi_) throw Error<HttpIssue>(HttpIssue::transport, "libcurl indisponible");

    curl_easy_setopt(easy_, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
    // Keeps libcurl from using signals for its timeouts, which would be unsound in a program with
    // several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // What the session promises: only http(s), no redirects, TLS checked, nothing remembered.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy_, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");  // an empty proxy also disables the environment's
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
    // Connecting may take no longer than the shorter limit: 30 s idle and 10 s total give 10 s.
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(request.idleTimeout, request.totalTimeout).count()));

    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    // libcurl calls the progress function only when this option is off, and both cancellation and
    // the idle clock depend on it.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);

    // A bodiless GET or HEAD uses libcurl's own mode, and NOBODY also stops it from waiting for a
    // body after a HEAD. Otherwise POSTFIELDS selects a POST and CUSTOMREQUEST renames the verb: a
    // PUT with a body sets both, a bodiless DELETE only the verb, and an empty POST sends length
    // 0.
    const bool hasBody = !body_.empty();
    if (request.method == "GET" && !hasBody) {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD" && !hasBody) {
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    } else {
        if (request.method == "POST" || hasBody) {
            // libcurl does not copy these bytes, so body_ must stay unchanged for as long as the
            // handle lives. The explicit size lets a body contain NUL bytes.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        }
        if (request.method != "POST") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    auto add = [this](const std::string& line) {
        if (auto* list = curl_slist_append(headers_, line.c_str())) headers_ = list;
        else throw Error<HttpIssue>(HttpIssue::transport, "mémoire insuffisante");
    };
    // To libcurl "Name:" means removing that header, so an empty value has to be written "Name;"
    // to be sent at all. The two lines added below use the removing form on purpose.
    for (const auto& [name, value] : request.headers) add(value.empty() ? name + ";" : name + ": " + value);
    // libcurl would label a body as a form on its own, and wait for "100 Continue" before large ones.
    if (hasBody && !request.header("Content-Type")) add("Content-Type:");
    if (!request.header("Expect")) add("Expect:");
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);

    curl_multi_add_handle(multi_, easy_);
    waker_->multi = multi_;
    registration_ = cancel.onCancel([weak = std::weak_ptr<Waker>(waker_)] {
        if (auto waker = weak.lock()) {
            // Set before the wakeup, so that the loop in drive finds the flag as soon as its poll
            // returns.
            waker->cancelled = true;
            std::lock_guard lock(waker->mutex);
            if (waker->multi) curl_multi_wakeup(waker->multi);
        }
    });
}

// The order matters: first the callback is unregistered, then multi is cleared under the lock,
// which waits for a wakeup in progress and turns a later one into a no-op. Only then are the
// handles freed, with the easy handle detached before its multi handle goes. The header list comes
// last because the easy handle refers to it without a copy.
CurlTransfer::~CurlTransfer() {
    registration_.reset();
    {
        std::lock_guard lock(waker_->mutex);
        waker_->multi = nullptr;
    }
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
    curl_slist_free_all(headers_);
}

// Receives one header line per call. It must return the full n, since libcurl takes a different
// count as a failure and aborts the transfer.
std::size_t CurlTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<CurlTransfer*>(self);
    const std::size_t n = size * count;
    t.lastActivity_ = Clock::now();
    if (t.headDone_) return n;  // trailers of a chunked body
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        // A new status line: an interim answer (1xx) that came before is forgotten.
        t.pending_.clear();
        // In "HTTP/1.1 200 OK" the space is at index 8, so the three characters from index 9 give
        // 200. An unreadable code leaves status at 0.
        const auto space = line.find(' ');
        int status = 0;
        if (space != std::string_view::npos) {
            const auto code = line.substr(space + 1, 3);
            std::from_chars(code.data(), code.data() + code.size(), status);
        }
        t.head_.status = status;
    } else if (line.empty()) {
        // The blank line ends a block of headers. A 200 publishes the collected headers and
        // completes the head; a 103 or an unreadable status (0) drops them, and the wait goes on
        // for the next status line.
        if (t.head_.status >= 200 || (t.head_.status > 0 && t.head_.status < 100)) {
            t.head_.headers = std::move(t.pending_);
            t.headDone_ = true;
        }
        t.pending_.clear();
    } else if ((line.front() == ' ' || line.front() == '\t') && !t.pending_.empty()) {
        // A line that starts with a blank continues the previous header: "a" followed by "  b"
        // becomes "a b".
        t.pending_.back().second += ' ' + trimmed(line);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        // Only the first colon splits, so a value such as a URL keeps its own colons.
        t.pending_.emplace_back(std::string(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return n;
}

std::size_t CurlTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<CurlTransfer*>(self);
    const std::size_t n = size * count;
    t.lastActivity_ = Clock::now();
    // Tested before appending, so the buffer may pass the mark by one chunk: with 262143 bytes
    // waiting, a chunk of 16384 is still taken.
    if (t.buffered() >= highWater) {
        t.paused_ = true;
        return CURL_WRITEFUNC_PAUSE;  // libcurl keeps this chunk and hands it again on resume
    }
    // read drives the transfer only when nothing is left unread, so the first chunk of each refill
    // lands here and consumed bytes do not pile up.
    if (t.offset_ == t.buffer_.size()) {
        t.buffer_.clear();
        t.offset_ = 0;
    }
    t.buffer_.append(data, n);
    return n;
}

int CurlTransfer::onProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
    auto& t = *static_cast<CurlTransfer*>(self);
    // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which fail()
    // turns into Cancelled.
    if (t.waker_->cancelled) return 1;
    // libcurl also calls this when nothing has moved, so only changed counters restart the idle
    // clock. This is what keeps a long upload alive, as no header or body arrives during it.
    if (dlNow != t.lastDown_ || ulNow != t.lastUp_) {
        t.lastDown_ = dlNow;
        t.lastUp_ = ulNow;
        t.lastActivity_ = Clock::now();
    }
    return 0;
}

// Runs the transfer until enough() holds or it ends. A normal return does not mean success:
// callers look at what they waited for, then at result_.
template <class Enough>
void CurlTransfer::drive(Enough enough) {
    // The idle clock starts when we start waiting: time spent by the reader does not count.
    lastActivity_ = Clock::now();
    while (!enough() && !finished_) {
        if (waker_->cancelled) throw runtime::Cancelled();
        int running = 0;
        const CURLMcode code = curl_multi_perform(multi_, &running);
        if (code != CURLM_OK) throw Error<HttpIssue>(HttpIssue::transport, curl_multi_strerror(code));
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                finished_ = true;
                result_ = msg->data.result;
            }
        }
        // perform may just have delivered what was wanted; polling first would hold the caller
        // back for no reason.
        if (enough() || finished_) break;
        if (waker_->cancelled) throw runtime::Cancelled();
        const auto now = Clock::now();
        const auto deadline = lastActivity_ + idle_;
        if (now >= deadline)
            throw Error<HttpIssue>(HttpIssue::timedOut, "aucune donnée pendant " + std::to_string(idle_.count()) + " ms");
        // The cast rounds down, so 0.4 ms left would give a zero wait and a busy loop; adding 1
        // prevents that. With exactly 30 s left, wait is 30001 and the poll gets 1000, so the
        // checks above run again at least about once a second, or sooner on traffic or a wakeup.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::min<long long>(wait, 1000)), nullptr);
    }
}

// To be called only when result_ holds an error. The text in error_ is preferred because it is
// specific to this transfer; the generic description serves when libcurl left it empty.
void CurlTransfer::fail() const {
    if (result_ == CURLE_ABORTED_BY_CALLBACK && waker_->cancelled) throw runtime::Cancelled();
    const std::string detail = error_[0] ? std::string(error_) : std::string(curl_easy_strerror(result_));
    switch (result_) {
        case CURLE_OPERATION_TIMEDOUT: throw Error<HttpIssue>(HttpIssue::timedOut, detail);
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: throw Error<HttpIssue>(HttpIssue::cannotConnect, detail);
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: throw Error<HttpIssue>(HttpIssue::badURL);
        default: throw Error<HttpIssue>(HttpIssue::transport, detail);
    }
}

void CurlTransfer::awaitHead() {
    drive([this] { return headDone_; });
    // If the head did arrive, an error that followed it is not raised here; read reports it after
    // the buffered bytes have been handed out.
    if (!headDone_) {
        if (result_ != CURLE_OK) fail();
        throw Error<HttpIssue>(HttpIssue::transport, "réponse sans en-tête");
    }
    char* effective = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) head_.url = effective;
    head_.contentLength = parseLength(head_.header("Content-Length"));
    head_.mimeType = mimeTypeOf(head_.header("Content-Type"));
}

// Blocks until at least one byte is available and may return less than asked: 100 bytes waiting
// for a 4096-byte buffer give 100. Zero means the end of the body, or an empty buffer.
// Cancellation wins even over bytes already buffered.
std::size_t CurlTransfer::read(std::span<char> buffer) {
    if (waker_->cancelled) throw runtime::Cancelled();
    if (buffer.empty()) return 0;
    if (buffered() == 0 && !finished_) {
        if (paused_) {
            // Cleared before resuming, because curl_easy_pause can call onBody at once with the
            // held chunk, and onBody may set the flag again.
            paused_ = false;
            curl_easy_pause(easy_, CURLPAUSE_CONT);
        }
        drive([this] { return buffered() > 0; });
    }
    if (buffered() == 0) {
        if (result_ != CURLE_OK) fail();
        return 0;
    }
    const std::size_t n = std::min(buffer.size(), buffered());
    std::copy_n(buffer_.data() + offset_, n, buffer.data());
    offset_ += n;
    return n;
}

class CurlTransport final : public Transport {
public:
    std::unique_ptr<Transfer> start(const Request& request, const runtime::CancelToken& cancel) override {
        auto transfer = std::make_unique<CurlTransfer>(request, cancel);
        // Blocks until the head is in; if it throws, the unique_ptr destroys the transfer and its
        // handles.
        transfer->awaitHead();
        return transfer;
    }
};

}  // namespace

// All callers share one transport, which has no state of its own. Connections belong to each
// transfer's multi handle, so none is reused by a later request.
std::shared_ptr<Transport> curlTransport() {
    static const auto shared = std::make_shared<CurlTransport>();
    return shared;
}

}  // namespace brindlery::platform::http
