#pragma once
// The web shell: serves one window over HTTP on 127.0.0.1 and turns the page's requests into
// window events.
//
// Threads. The HTTP server runs on its own threads; everything that touches the window is posted to
// the main queue and the request waits for the result. After each batch of main-queue work (see
// `run`) the shell renders the window if needed and, when the HTML changed, announces the new
// version on the event stream (`/events`), which makes the page fetch `/render` and morph itself.
//
// Security. The server listens on 127.0.0.1 only. A random token made at start is given once in the
// printed URL, then kept in an HttpOnly, SameSite=Strict cookie (the URL is redirected to drop it);
// every request without it is refused. The Host header must name this server (`127.0.0.1:PORT` or
// `localhost:PORT`), which defeats DNS rebinding. Events are accepted only as POST with the shell's
// own header, which a cross-site form cannot send. Photos are served only by bare file names from
// the photo folder.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/runtime/main_queue.hpp"
#include "ui/window.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace brindlery::shell {

inline constexpr const char* eventHeader = "X-Brindlery-Event";
inline constexpr const char* tokenCookie = "brindlery_token";

struct ShellOptions {
    std::uint16_t port = 0;             // 0: a free port chosen by the system
    std::filesystem::path photos;       // garment photos, served by bare name; empty: none
    std::filesystem::path resources;    // empty: resourceFolder()
    std::string title = "Brindlery";    // the page title
    std::size_t maxUploadBytes = 64u << 20;
};

// The resources folder: $BRINDLERY_RESOURCES when set, else the source tree's.
std::filesystem::path resourceFolder();

class Shell {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // `post` runs a job on the main queue (the window's thread). The shell installs itself as the
    // window's render poster, wrapping `post`.
    Shell(ui::Window& window, Poster post, ShellOptions options = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // On the main thread: renders once, loads the page assets, binds 127.0.0.1 and starts serving.
    // Throws Error<ShellError>.
    void start();
    // Stops serving and ends the event streams; safe to call twice, from any thread.
    void stop();

    std::uint16_t port() const noexcept { return port_; }
    // The address to open, with the launch token.
    std::string url() const;
    const std::string& token() const noexcept { return token_; }

    // On the main thread, after main-queue work: renders, and publishes the page if it changed.
    void afterMainWork();
    // The main loop with the shell: serves `main` and calls afterMainWork() after each batch of
    // jobs, until `done()` holds (checked between batches) or `main` is stopped.
    void run(platform::runtime::MainQueue& main, const std::function<bool()>& done = {});

    std::uint64_t version() const;
    std::string html() const;

private:
    void routes();
    bool allowed(const httplib::Request& req, httplib::Response& res) const;
    template <class F>
    bool onMain(F f, httplib::Response& res);
    void handleEvent(const httplib::Request& req, httplib::Response& res);
    void handleUpload(const httplib::Request& req, httplib::Response& res);
    void handlePhoto(const httplib::Request& req, httplib::Response& res);
    void handleDownload(const httplib::Request& req, httplib::Response& res);
    void handleEvents(const httplib::Request& req, httplib::Response& res);
    std::string page() const;
    void refresh(bool force);
    void publish();

    ui::Window& window_;
    Poster post_;
    ShellOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string token_;
    std::uint16_t port_ = 0;
    std::string script_, style_, morph_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string html_;
    std::uint64_t version_ = 0;
    std::uint64_t renderedAt_ = ~std::uint64_t{0};
    bool stopping_ = false;
};

}  // namespace brindlery::shell
