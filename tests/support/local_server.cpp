/*
 * Runs an HTTP server inside the test process and gives it canned answers, both well-behaved and
 * broken, so client code can be exercised over a real socket. The helpers register handlers on one
 * httplib server; `start()` binds it, launches the listening thread and waits until the loop runs,
 * and `stop()` unwinds that. Request threads share the list of recorded requests and the stopping
 * flag with the test's thread under one mutex. A condition variable wakes the answers that are
 * deliberately waiting when the server shuts down.
 */
#include "local_server.hpp"

#include <stdexcept>

namespace brindlery::testing {

LocalServer::LocalServer() {
    // This hook runs before a route is chosen, so a request for an unregistered path is recorded
    // too. Returning `Unhandled` lets normal routing go on. The lock is needed because httplib
    // serves requests on several threads.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.method, req.path, req.target, req.headers, req.body});
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

// The thread has to be joined before the members go: destroying a joinable `std::thread`
// terminates the process. After an explicit `stop()` this second call finds nothing left to join.
LocalServer::~LocalServer() { stop(); }

void LocalServer::get(const std::string& pattern, httplib::Server::Handler handler) {
    server_.Get(pattern, std::move(handler));
}

void LocalServer::post(const std::string& pattern, httplib::Server::Handler handler) {
    server_.Post(pattern, std::move(handler));
}

void LocalServer::reply(const std::string& path, int status, std::string body, std::string contentType) {
    get(path, [status, body = std::move(body), contentType = std::move(contentType)](const httplib::Request&,
                                                                                      httplib::Response& res) {
        res.status = status;
        // The captured body is not moved out, because the same handler may answer several
        // requests.
        res.set_content(body, contentType);
    });
}

void LocalServer::redirect(const std::string& path, std::string location, int status) {
    get(path, [status, location = std::move(location)](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(location, status);
    });
}

void LocalServer::chunked(const std::string& path, std::vector<std::string> pieces) {
    get(path, [pieces = std::move(pieces)](const httplib::Request&, httplib::Response& res) {
        // The provider runs after the handler has returned, so it holds its own copy of the
        // pieces.
        res.set_chunked_content_provider("application/octet-stream", [pieces](std::size_t, httplib::DataSink& sink) {
            for (const auto& piece : pieces) {
                if (!sink.write(piece.data(), piece.size())) return false;
            }
            // `done()` sends the closing zero-length chunk. All pieces go out in one call, so the
            // provider is not asked again.
            sink.done();
            return true;
        });
    });
}

void LocalServer::big(const std::string& path, std::size_t size, bool announced) {
    get(path, [size, announced](const httplib::Request&, httplib::Response& res) {
        // A repeating pattern, so a test can tell a shifted or duplicated chunk from the real body.
        auto fill = [](std::size_t offset, std::size_t n, httplib::DataSink& sink) {
            std::string block(n, '\0');
            // The letter depends on the absolute offset, not on the block: offset 65536 gives
            // 65536 % 26 = 16, so the second block starts with 'q'.
            for (std::size_t i = 0; i < n; ++i) block[i] = static_cast<char>('a' + (offset + i) % 26);
            return sink.write(block.data(), block.size());
        };
        if (announced) {
            res.set_content_provider(size, "application/octet-stream",
                                     [fill](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         // httplib calls again with a higher offset until `size`
                                         // bytes are out. The cap keeps a huge body from being
                                         // built in memory at once: 100000 bytes go as 65536, then
                                         // 34464.
                                         return fill(offset, std::min<std::size_t>(length, 65536), sink);
                                     });
        } else {
            res.set_chunked_content_provider("application/octet-stream",
                                             [fill, size, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                                                 // Without a Content-Length the provider must find
                                                 // the end itself, so `sent` persists between calls.
                                                 // A `size` of 0 ends on the first call with an empty
                                                 // body.
                                                 if (sent == size) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const std::size_t n = std::min<std::size_t>(size - sent, 65536);
                                                 if (!fill(sent, n, sink)) return false;
                                                 sent += n;
                                                 return true;
                                             });
        }
    });
}

void LocalServer::stall(const std::string& path, std::string prefix) {
    get(path, [this, prefix = std::move(prefix)](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this, prefix](std::size_t offset, httplib::DataSink& sink) {
            // The prefix goes out only while nothing has been sent. An empty prefix skips the
            // write.
            if (offset == 0 && !prefix.empty() && !sink.write(prefix.data(), prefix.size())) return false;
            while (pause(std::chrono::milliseconds(50))) {
            }
            // Returning false aborts the answer without the closing chunk, so the client sees a
            // body that was cut short.
            return false;
        });
    });
}

void LocalServer::trickle(const std::string& path, std::chrono::milliseconds interval) {
    get(path, [this, interval](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this, interval](std::size_t, httplib::DataSink& sink) {
            if (!pause(interval)) return false;
            // One byte per call; httplib keeps calling while the write succeeds, which makes the
            // answer endless.
            return sink.write("x", 1);
        });
    });
}

bool LocalServer::pause(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    // `wait_for` returns the predicate's value, so a timeout yields true here and stopping yields
    // false. The predicate also absorbs spurious wake-ups, and the mutex is free during the wait,
    // so other requests can still be recorded.
    return !wake_.wait_for(lock, d, [this] { return stopping_; });
}

int LocalServer::start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("local test server: cannot bind 127.0.0.1");
    // The socket listens from here on, so clients may connect before the loop below has started.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // httplib ignores a stop that comes before its loop runs, which would leave `stop()` waiting forever.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running()) {
        if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("local test server: loop did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port_;
}

void LocalServer::stop() {
    {
        // Setting the flag under the mutex means a waiter cannot test it, miss the notification
        // and then sleep its full interval.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Waiting answers are released before the join, since the loop waits for its running handlers
    // before it returns.
    wake_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string LocalServer::url(const std::string& path) const {
    // The port is 0 until `start()` has bound the socket, so a URL built earlier leads nowhere.
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LocalServer::Seen> LocalServer::seen() const {
    // The caller gets a copy made under the lock, because requests may still be arriving.
    std::lock_guard lock(mutex_);
    return seen_;
}

}  // namespace brindlery::testing
