/*
 * Serves one window to a browser over HTTP on the loopback address. Request handlers run on the
 * server's threads, so they hand work that touches the window to the main queue through onMain and
 * wait for it. Renders pass through refresh and publish, which store the HTML and its version
 * under mutex_; a new version wakes the /events streams, and /render returns the matching HTML.
 * start loads the assets, renders once and binds before it launches the listening thread; stop
 * wakes the waiting streams before it joins that thread. Each request must pass allowed before a
 * route sees it.
 */
#include "shell/shell.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include <asio/executor_work_guard.hpp>
#include <fmt/core.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/crypto/base64.hpp"
#include "platform/crypto/random.hpp"
#include "platform/files/file_names.hpp"
#include "platform/files/files.hpp"
#include "shell/html.hpp"
#include "shell/html_text.hpp"
#include "shell/shell_error.hpp"

namespace brindlery::shell {

namespace {

using namespace std::chrono_literals;

constexpr auto mainTimeout = 10s;       // a request waits this long for the main queue
constexpr auto keepAliveEvery = 15s;    // comment lines keep idle event streams open
// 8 << 20 is 8,388,608 bytes, the limit readAsset hands to readFile.
constexpr std::size_t maxAssetBytes = 8u << 20;
// 64 << 20 is 67,108,864 bytes, used for photos, which are read whole into memory.
constexpr std::size_t maxPhotoBytes = 64u << 20;

void refuse(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

// Equal texts compared in a time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b) {
    // Different lengths end here, which also keeps the index of the loop below inside b.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are collected instead of returning at the first one. 'a' ^ 'b' is 0x61 ^ 0x62 =
    // 0x03, and a bit once set in diff stays set to the end.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Returns the value of the first cookie with exactly this name, or an empty string. With the
// header "a=1; tok=xyz" and the name "tok", the part "a=1" is too short to match, the separator is
// skipped, and "tok=xyz" gives "xyz".
std::string cookieValue(const std::string& header, const std::string& name) {
    std::size_t pos = 0;
    while (pos < header.size()) {
        while (pos < header.size() && (header[pos] == ' ' || header[pos] == ';')) ++pos;
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string_view part(header.data() + pos, end - pos);
        // The '=' must come right after the name, so looking for "tok" does not match "token=1".
        // The size test comes first because it makes that index valid.
        if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
            return std::string(part.substr(name.size() + 1));
        // pos now rests on the ';' or at the end; the skip at the top of the loop moves past it,
        // so each turn makes progress.
        pos = end;
    }
    return {};
}

// Turns any standard exception from the read into one missingAsset failure that carries the path,
// so start reports which file could not be loaded.
std::string readAsset(const std::filesystem::path& path) {
    try {
        Bytes bytes = platform::files::readFile(path, maxAssetBytes);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        throw ShellFailure(ShellError::missingAsset, path.string());
    }
}

// Goes by the extension alone, without looking at the content. It is lowercased first, so
// "IMG.JPG" gives image/jpeg; an unknown or absent extension gives the generic binary type.
const char* photoType(const std::filesystem::path& name) {
    std::string ext = name.extension().string();
    // tolower is undefined for negative values, so a char with its high bit set must pass through
    // unsigned char first.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".png") return "image/png";
    if (ext == ".webp") return "image/webp";
    if (ext == ".heic" || ext == ".heif") return "image/heic";
    if (ext == ".gif") return "image/gif";
    return "application/octet-stream";
}

// A download name safe inside the header: no quotes, separators or control characters.
std::string headerFileName(const std::string& name) {
    std::string out;
    // The byte must be unsigned: with a signed char, the UTF-8 bytes of an accented letter would
    // be negative, fall below 0x20 and be dropped.
    for (unsigned char c : name) {
        if (c < 0x20 || c == '"' || c == '\\' || c == '/' || c == 0x7F) continue;
        out += static_cast<char>(c);
    }
    // A name made up of removed characters would leave an empty file name in the header, so a
    // fixed one takes its place.
    return out.empty() ? std::string("document") : out;
}

// Encodes byte by byte and keeps just the characters that URLs leave unreserved. "é" is the UTF-8
// bytes C3 A9 and becomes "%C3%A9".
std::string percentEncoded(const std::string& s) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits choose the first digit and the low four the second: for 0xC3
            // these are 12 and 3, so 'C' and '3'.
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Limits scripts and connections to this origin, allows inline styles, and forbids framing and
// form submission. no-store matters because the HTML shows live window state, and no-referrer
// keeps page addresses out of outgoing requests.
void securityHeaders(httplib::Response& res) {
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                   "img-src 'self' data: blob:; connect-src 'self'; frame-ancestors 'none'; form-action 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
}

}  // namespace

std::filesystem::path resourceFolder() {
    // A variable that is set but empty counts as unset, so the folder fixed at build time is used.
    if (const char* env = std::getenv("BRINDLERY_RESOURCES"); env && *env) return env;
    return BRINDLERY_RESOURCE_DIR;
}

// Makes a fresh 32-byte random token for each Shell, then wraps the window's poster so that work
// the window posts itself is followed by a refresh.
Shell::Shell(ui::Window& window, Poster post, ShellOptions options)
    : window_(window), post_(std::move(post)), options_(std::move(options)) {
    Bytes secret = platform::crypto::randomBytes(32);
    token_ = platform::crypto::base64UrlEncode(secret);
    // The posted job holds a weak reference to the flag, so it can tell after running whether the
    // shell still exists before it calls refresh through this.
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    window_.setPoster([this, alive, post = post_](std::function<void()> job) {
        post([this, alive, job = std::move(job)] {
            // The job runs even when the shell is gone; the refresh after it is what depends on
            // the flag.
            job();
            auto a = alive.lock();
            if (a && *a) refresh(false);
        });
    });
}

// Stops the server first, so its thread is joined before the members go, then marks the shell dead
// for queued jobs and gives the window back its unwrapped poster.
Shell::~Shell() {
    stop();
    *alive_ = false;
    window_.setPoster(post_);
}

// Must run where the window may be rendered, since it renders directly. A failed listen clears
// server_ and allows another attempt, but stop does not clear it, so a shell that was stopped
// cannot be started again.
void Shell::start() {
    if (server_) throw ShellFailure(ShellError::alreadyStarted);
    const auto resources = options_.resources.empty() ? resourceFolder() : options_.resources;
    // The three assets are read once, before the server exists: a missing file throws with nothing
    // to undo, and the routes can later read the strings without a lock.
    script_ = readAsset(resources / "shell" / "shell.js");
    style_ = readAsset(resources / "shell" / "shell.css");
    morph_ = readAsset(resources.parent_path() / "node_modules" / "idiomorph" / "dist" / "idiomorph.js");

    // Rendering before the port is bound means that the first request already finds HTML.
    afterMainWork();

    server_ = std::make_unique<httplib::Server>();
    server_->set_payload_max_length(options_.maxUploadBytes);
    server_->set_read_timeout(10, 0);
    routes();
    int bound = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                                   : (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
    if (bound <= 0) {
        server_.reset();
        throw ShellFailure(ShellError::listenFailed);
    }
    // Set before the thread starts, because allowed reads port_ without a lock to check the Host
    // header.
    port_ = static_cast<std::uint16_t>(bound);
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
}

// Can be called more than once: the destructor calls it too, and joinable guards the second join.
void Shell::stop() {
    {
        // The flag changes under the mutex so that a stream between its test and its wait cannot
        // miss the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Without this wake-up an idle event stream could sleep for up to 15 seconds before it noticed
    // the stop.
    changed_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

// The token is in the address for the first visit; allowed then exchanges it for a cookie.
std::string Shell::url() const { return fmt::format("http://127.0.0.1:{}/?token={}", port_, token_); }

// Calling version and then html can straddle a publish, so code that needs a matching pair reads
// both members under one lock, as the routes do.
std::uint64_t Shell::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

std::string Shell::html() const {
    std::lock_guard lock(mutex_);
    return html_;
}

// Forces a render, for work that may have changed state without invalidating the window.
void Shell::afterMainWork() { refresh(true); }

// With force the window renders again in any case, otherwise only if it asks to. A standard
// exception is printed and stops here, so the main loop goes on and clients keep the last
// published HTML.
void Shell::refresh(bool force) {
    try {
        if (force) window_.render();
        else window_.renderIfNeeded();
        publish();
    } catch (const std::exception& e) {
        fmt::print(stderr, "brindlery : le rendu de la fenêtre a échoué : {}\n", e.what());
    }
}

// Two checks avoid needless updates: an unchanged render count skips building the HTML, and equal
// HTML leaves the version alone, so streams are not woken. renderedAt_ has no lock, so this must
// stay on the main queue.
void Shell::publish() {
    if (window_.renderCount() == renderedAt_) return;
    renderedAt_ = window_.renderCount();
    // Built before the lock is taken, so requests can still read the previous HTML meanwhile.
    std::string next = renderWindow(window_);
    {
        std::lock_guard lock(mutex_);
        if (next == html_) return;
        html_ = std::move(next);
        ++version_;
    }
    changed_.notify_all();
}

// Runs the main queue on the calling thread until done returns true or the context is stopped. An
// empty done means there is no such condition.
void Shell::run(platform::runtime::MainQueue& main, const std::function<bool()>& done) {
    auto& io = main.context();
    // The guard counts as outstanding work, so an empty queue does not stop the context.
    auto guard = asio::make_work_guard(io);
    io.restart();
    while (!(done && done())) {
        // Waiting at most 20 ms lets done be tested about 50 times a second even when nothing is
        // queued.
        std::size_t ran = io.run_one_for(std::chrono::milliseconds(20));
        if (io.stopped()) {
            if (ran == 0) break;
            io.restart();
        }
        if (ran > 0) {
            const auto before = window_.renderCount();
            io.poll();
            // Jobs that rendered are already shown; others (a task resuming) may have changed state
            // the window was not told about, so render again as the test probe does.
            refresh(window_.renderCount() == before);
        }
    }
}

// Returning false means that the response is already filled in, either a refusal or the redirect,
// and routing ends there. Order matters: the host is checked first, then the cookie, then a token
// in the address.
bool Shell::allowed(const httplib::Request& req, httplib::Response& res) const {
    const std::string host = req.get_header_value("Host");
    const std::string port = std::to_string(port_);
    // Refuses pages of another site whose host name was made to resolve to this machine: the
    // browser would still send that site's name in Host.
    if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
        refuse(res, 403, "Accès refusé : hôte inconnu.");
        return false;
    }
    // Browsers share cookies between ports of one host, so the port is part of the name; two
    // programs running side by side then do not overwrite each other's token.
    const std::string cookieName = std::string(tokenCookie) + "_" + port;
    if (sameSecret(cookieValue(req.get_header_value("Cookie"), cookieName), token_)) return true;
    if (req.method == "GET" && req.has_param("token") && sameSecret(req.get_param_value("token"), token_)) {
        // Keep the token in a cookie the page's scripts cannot read, and out of the address bar.
        res.status = 303;
        res.set_header("Set-Cookie", cookieName + "=" + token_ + "; HttpOnly; SameSite=Strict; Path=/");
        res.set_header("Location", "/");  // never the request's path: no header text from outside
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer");
        return false;
    }
    refuse(res, 403, "Accès refusé : ouvre l’adresse affichée au lancement du programme.");
    return false;
}

// Runs f on the main queue and waits for it. True means f finished and res is still the caller's
// to fill; false means res already holds the error. Calling it from the main queue would block the
// very thread it waits for until the timeout.
template <class F>
bool Shell::onMain(F f, httplib::Response& res) {
    struct Outcome {
        int status = 200;
        std::string error;
    };
    // Shared because the job may finish after this call has given up waiting; the promise must
    // still exist then.
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    {
        // The lock covers just the flag test and is released before posting, since the job itself
        // needs the mutex in publish.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            refuse(res, 503, "Le programme se ferme.");
            return false;
        }
    }
    post_([this, promise, f = std::move(f)]() mutable {
        Outcome outcome;
        // Exceptions become a status, 409 for a refusal by the UI and 500 for other standard ones,
        // so the waiting request gets an answer instead of the queue seeing the exception.
        try {
            f();
        } catch (const ui::UiFailure& e) {
            outcome = {409, e.what()};
        } catch (const std::exception& e) {
            outcome = {500, e.what()};
        }
        // Must come before the promise is set: the handler reads html_ as soon as it wakes and
        // should find the effect of its own event.
        refresh(false);
        promise->set_value(std::move(outcome));
    });
    // A timeout does not cancel the job. It may still run later, and clients then learn of its
    // effect through the event stream.
    if (future.wait_for(mainTimeout) != std::future_status::ready) {
        refuse(res, 503, "Le programme ne répond pas.");
        return false;
    }
    Outcome outcome = future.get();
    if (outcome.status != 200) {
        refuse(res, outcome.status, outcome.error);
        return false;
    }
    return true;
}

void Shell::routes() {
    auto& s = *server_;
    // Runs ahead of every route, so a new route needs no access check of its own. Handled sends
    // the response as allowed left it.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return allowed(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                 : httplib::Server::HandlerResponse::Handled;
    });
    s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        securityHeaders(res);
        res.set_content(page(), "text/html; charset=utf-8");
    });
    s.Get("/render", [this](const httplib::Request&, httplib::Response& res) {
        securityHeaders(res);
        // One lock covers both reads, so the version header belongs to the HTML sent with it.
        std::lock_guard lock(mutex_);
        res.set_header("X-Brindlery-Version", std::to_string(version_));
        res.set_content(html_, "text/html; charset=utf-8");
    });
    // Captures a pointer to the member, not a copy of the text; start fills these strings before
    // it calls routes.
    auto asset = [](const std::string* body, const char* type) {
        return [body, type](const httplib::Request&, httplib::Response& res) {
            securityHeaders(res);
            res.set_content(*body, type);
        };
    };
    s.Get("/assets/shell.js", asset(&script_, "text/javascript; charset=utf-8"));
    s.Get("/assets/shell.css", asset(&style_, "text/css; charset=utf-8"));
    s.Get("/assets/idiomorph.js", asset(&morph_, "text/javascript; charset=utf-8"));
    s.Get("/events", [this](const httplib::Request& req, httplib::Response& res) { handleEvents(req, res); });
    s.Post("/event", [this](const httplib::Request& req, httplib::Response& res) { handleEvent(req, res); });
    s.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) { handleUpload(req, res); });
    // Gives a clear 405 with an Allow header instead of a plain not-found for the listed methods.
    auto wrongMethod = [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Allow", "POST");
        refuse(res, 405, "Événement refusé : seule la méthode POST est acceptée.");
    };
    s.Get("/event", wrongMethod);
    s.Put("/event", wrongMethod);
    s.Delete("/event", wrongMethod);
    s.Get("/upload", wrongMethod);
    s.Get(R"(/photo/(.+))", [this](const httplib::Request& req, httplib::Response& res) { handlePhoto(req, res); });
    s.Get("/download", [this](const httplib::Request& req, httplib::Response& res) { handleDownload(req, res); });
}

std::string Shell::page() const {
    std::string out;
    std::lock_guard lock(mutex_);
    out.reserve(html_.size() + 1024);
    out += "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1,viewport-fit=cover\"><title>";
    // The title is plain text and needs escaping; html_ further down is already markup and must go
    // in as it is.
    appendEscaped(out, options_.title);
    out += "</title><link rel=\"stylesheet\" href=\"/assets/shell.css\">"
           "<script src=\"/assets/idiomorph.js\" defer></script><script src=\"/assets/shell.js\" defer></script>"
           "</head><body data-version=\"";
    // Taken under the same lock as html_, so the page starts with the version it really shows.
    out += std::to_string(version_);
    out += "\">";
    out += html_;
    out += "</body></html>";
    return out;
}

// Checks the message completely on the server thread, then applies it on the main queue and
// answers with the resulting HTML, which saves the page a second request.
void Shell::handleEvent(const httplib::Request& req, httplib::Response& res) {
    // A form or simple request from another site cannot set a custom header, so its presence shows
    // that the call came from a script this origin allows.
    if (req.get_header_value(eventHeader) != "1") {
        refuse(res, 403, "Événement refusé : en-tête de l’interface absent.");
        return;
    }
    // With exceptions off, bad JSON gives a discarded value, which the is_object test below turns
    // away.
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("kind") || !body["kind"].is_string()) {
        refuse(res, 400, "Événement illisible.");
        return;
    }
    const std::string kind = body["kind"].get<std::string>();
    // A handle that is missing or not a string becomes empty, so the check below refuses it for
    // kinds that need one.
    const std::string handle = body.contains("handle") && body["handle"].is_string() ? body["handle"].get<std::string>() : "";
    const nlohmann::json value = body.contains("value") ? body["value"] : nlohmann::json();
    const bool needsHandle = kind == "tap" || kind == "edit" || kind == "submit" || kind == "toggle" ||
                             kind == "pick" || kind == "value" || kind == "refresh";
    // Each kind then adds its own rule for value, so the typed get calls in the job cannot throw.
    // A pick of -1 fails because it is not unsigned, a toggle of 1 because it is not a boolean,
    // and an unknown kind falls to the last branch.
    bool valid = !needsHandle || !handle.empty();
    if (kind == "edit") valid = valid && value.is_string();
    else if (kind == "toggle" || kind == "export") valid = valid && value.is_boolean();
    else if (kind == "pick") valid = valid && value.is_number_unsigned();
    else if (kind == "value") valid = valid && value.is_number() && std::isfinite(value.get<double>());
    else if (kind == "visibility") valid = value == "visible" || value == "hidden";
    else if (!needsHandle && kind != "dismiss") valid = false;
    if (!valid) {
        refuse(res, 400, "Événement illisible.");
        return;
    }
    // Shared for the same reason as the promise in onMain: after a timeout the job can still write
    // to it.
    auto accepted = std::make_shared<bool>(true);
    bool ok = onMain(
        [this, kind, handle, value, accepted] {
            ui::Window& w = window_;
            if (kind == "tap") *accepted = w.tap(handle);
            else if (kind == "edit") *accepted = w.editText(handle, value.get<std::string>());
            else if (kind == "submit") *accepted = w.submit(handle);
            else if (kind == "toggle") *accepted = w.setToggle(handle, value.get<bool>());
            else if (kind == "pick") *accepted = w.pick(handle, value.get<std::size_t>());
            else if (kind == "value") *accepted = w.setValue(handle, value.get<double>());
            else if (kind == "refresh") *accepted = w.refresh(handle);
            else if (kind == "dismiss") *accepted = w.dismiss();
            else if (kind == "export") *accepted = w.completeExport(value.get<bool>());
            else if (kind == "visibility") {
                w.environment().scenePhase =
                    value == "visible" ? ui::ScenePhase::active : ui::ScenePhase::background;
                // Changing the environment directly does not go through an event method, so the
                // window is told here that it needs a render.
                w.invalidate();
            }
        },
        res);
    if (!ok) return;
    securityHeaders(res);
    std::lock_guard lock(mutex_);
    res.set_header("X-Brindlery-Version", std::to_string(version_));
    // An event the window turned down still gets status 200 and the current HTML, so the page can
    // bring itself up to date; the header tells the two cases apart.
    if (!*accepted) res.set_header("X-Brindlery-Refused", "1");
    res.set_content(html_, "text/html; charset=utf-8");
}

// Takes one multipart field named "file" and completes the window's open picker with it. The size
// limit is set in start through the server's payload maximum.
void Shell::handleUpload(const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value(eventHeader) != "1") {
        refuse(res, 403, "Envoi refusé : en-tête de l’interface absent.");
        return;
    }
    if (!req.is_multipart_form_data() || !req.has_file("file")) {
        refuse(res, 400, "Envoi illisible : aucun fichier reçu.");
        return;
    }
    const auto file = req.get_file_value("file");
    ui::Picked picked;
    // Only the last component of the browser's name: it is a label, never a path.
    picked.name = std::filesystem::path(file.filename).filename().string();
    picked.bytes.assign(file.content.begin(), file.content.end());
    // The file is moved along to avoid copying its bytes again; mutable is needed to move it out
    // of the capture.
    bool ok = onMain([this, picked = std::move(picked)]() mutable { window_.completePicker(std::move(picked)); }, res);
    if (!ok) return;
    securityHeaders(res);
    std::lock_guard lock(mutex_);
    res.set_header("X-Brindlery-Version", std::to_string(version_));
    res.set_content(html_, "text/html; charset=utf-8");
}

void Shell::handlePhoto(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    // An empty photos option turns the route off. The bare-name check must come before the path is
    // joined, so that the name stays inside the folder.
    if (options_.photos.empty() || !platform::files::isBareFileName(name)) {
        refuse(res, 403, "Nom de photo refusé.");
        return;
    }
    const auto path = options_.photos / name;
    struct stat st {};
    // No symbolic links: a link in the photo folder could point anywhere.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        refuse(res, 404, "Photo introuvable.");
        return;
    }
    try {
        Bytes bytes = platform::files::readFile(path, maxPhotoBytes);
        res.set_header("X-Content-Type-Options", "nosniff");
        // no-cache lets the browser keep a copy but makes it ask again before using it, unlike the
        // no-store on window content.
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::string(bytes.begin(), bytes.end()), photoType(name));
    } catch (const std::exception&) {
        refuse(res, 404, "Photo introuvable.");
    }
}

// Copies the document of the topmost presentation if that is a file exporter. It does not close
// the exporter; the page reports the outcome with an "export" event.
void Shell::handleDownload(const httplib::Request&, httplib::Response& res) {
    auto document = std::make_shared<std::optional<ui::Picked>>();
    bool ok = onMain(
        [this, document] {
            const auto& layers = window_.layers();
            // Leaving early keeps the optional empty, which becomes the 404 below.
            if (layers.empty() || layers.back().kind != ui::PresentationKind::fileExporter) return;
            if (const ui::Presentation* p = window_.topPresentation()) *document = p->document;
        },
        res);
    if (!ok) return;
    if (!*document) {
        refuse(res, 404, "Aucun fichier à enregistrer.");
        return;
    }
    const std::string name = headerFileName((*document)->name);
    // The name is sent twice: filename for clients that read just the simple form, and filename*
    // with percent-encoded UTF-8 for accented letters. "é.pdf" becomes %C3%A9.pdf in the second.
    res.set_header("Content-Disposition",
                   "attachment; filename=\"" + name + "\"; filename*=UTF-8''" + percentEncoded(name));
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
    const auto& bytes = (*document)->bytes;
    res.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
}

// Keeps a server-sent event stream open that announces version numbers, not HTML; the content
// itself comes from /render.
void Shell::handleEvents(const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    // The largest 64-bit value stands for "nothing sent yet". It differs from any version reached
    // in practice, so a new stream announces the current one at once. It is shared so the count
    // lasts from one provider call to the next.
    auto sent = std::make_shared<std::uint64_t>(~std::uint64_t{0});
    res.set_chunked_content_provider("text/event-stream", [this, sent](std::size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex_);
        // Wakes on a stop, on a version this client has not been told about, or after 15 seconds.
        // Testing the version, not just the signal, means that a change made between two calls is
        // not missed.
        changed_.wait_for(lock, keepAliveEvery, [&] { return stopping_ || version_ != *sent; });
        if (stopping_) return false;
        std::string chunk;
        if (version_ != *sent) {
            *sent = version_;
            // Sends the latest version only: if it went from 4 to 7 between two calls, the client
            // gets a single event with 7.
            chunk = fmt::format("event: render\ndata: {}\n\n", version_);
        } else {
            // A line that starts with a colon is a comment in this format and browsers ignore it.
            chunk = ": toujours là\n\n";
        }
        // Released before the write, so a slow client cannot hold the mutex and hold up publish on
        // the main queue.
        lock.unlock();
        if (!sink.is_writable()) return false;
        return sink.write(chunk.data(), chunk.size());
    });
}

}  // namespace brindlery::shell
