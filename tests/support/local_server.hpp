#pragma once
// A real HTTP server on 127.0.0.1, on an ephemeral port, for testing network clients.
//
// Register handlers (or the ready-made behaviours below) first, then `start()`. Every request is
// recorded before its handler runs. Stopping (or destroying) the server releases stalled answers.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brindlery::testing {

class LocalServer {
public:
    struct Seen {
        std::string method;
        std::string path;
        std::string target;  // path and query as sent
        httplib::Headers headers;
        std::string body;
    };

    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Handlers are matched on the path by httplib's patterns (regular expressions).
    httplib::Server& server() { return server_; }
    void get(const std::string& pattern, httplib::Server::Handler handler);
    void post(const std::string& pattern, httplib::Server::Handler handler);

    // GET `path`: `status`, then `body` with a Content-Length.
    void reply(const std::string& path, int status, std::string body, std::string contentType = "text/plain");
    // GET `path`: a redirect to `location` (not to be followed by clients).
    void redirect(const std::string& path, std::string location, int status = 302);
    // GET `path`: these pieces as a chunked body (no Content-Length).
    void chunked(const std::string& path, std::vector<std::string> pieces);
    // GET `path`: `size` bytes, with a Content-Length or as a chunked body.
    void big(const std::string& path, std::size_t size, bool announced);
    // GET `path`: the head, then `prefix`, then nothing until the server stops.
    void stall(const std::string& path, std::string prefix = {});
    // GET `path`: one byte every `interval`, forever (never idle, never done).
    void trickle(const std::string& path, std::chrono::milliseconds interval);

    // Binds and serves on a thread of its own; returns the port.
    int start();
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path) const;
    std::vector<Seen> seen() const;

private:
    // Waits up to `d`; false once the server is stopping.
    bool pause(std::chrono::milliseconds d);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<Seen> seen_;
};

}  // namespace brindlery::testing
