/*
 * Runs a GeoClue client on a worker thread and turns what it reports into delegate calls made
 * through the poster. The authorisation request starts the thread, which connects, starts the
 * client, posts the resulting status and, if authorised, loops until told to stop. A location
 * request only raises a counter under the mutex; the loop notices it, reads the current fix and
 * posts an update, or posts a failure once the timeout has passed. A request made without
 * authorisation never reaches the worker and is answered with a posted denial.
 */
#include "platform/location/geoclue_location.hpp"

#include <atomic>
#include <mutex>
#include <thread>

#include <systemd/sd-bus.h>

namespace brindlery::platform::location {

namespace {

constexpr const char* service = "org.freedesktop.GeoClue2";
constexpr const char* managerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* managerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* clientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* locationInterface = "org.freedesktop.GeoClue2.Location";

// GeoClue's accuracy levels.
constexpr std::uint32_t levelCountry = 1, levelCity = 4, levelNeighborhood = 5, levelExact = 8;

// Bounds are inclusive and tested from coarse to fine: 3000 m gives the city level, 100 m the
// neighbourhood level and 50 m the exact level.
std::uint32_t levelFor(double metres) {
    if (metres >= 100000) return levelCountry;
    if (metres >= 1000) return levelCity;
    if (metres >= 100) return levelNeighborhood;
    return levelExact;
}

// Frees the error's contents on every return path. refused() picks out the two errors that mean a
// refusal; startClient reports other failures as restricted.
struct BusError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~BusError() { sd_bus_error_free(&error); }
    bool refused() const {
        return sd_bus_error_has_name(&error, SD_BUS_ERROR_ACCESS_DENIED) ||
               sd_bus_error_has_name(&error, SD_BUS_ERROR_AUTH_FAILED);
    }
};

// sd_bus_message_unref accepts null, so a call that failed without filling m needs no special
// case.
struct MessageRef {
    sd_bus_message* m = nullptr;
    ~MessageRef() { sd_bus_message_unref(m); }
};

}  // namespace

// State common to a manager and its worker. The mutex guards stop, level, wanted and wantedSince;
// the thread handle is used only by the manager's own methods.
struct GeoClueLocationManager::Shared {
    std::mutex mutex;
    bool stop = false;
    std::uint32_t level = levelCity;
    int wanted = 0;                       // fixes asked for and not yet answered
    std::chrono::steady_clock::time_point wantedSince{};
    std::thread worker;

    // Worker-only state.
    sd_bus* bus = nullptr;
    std::string client;
    std::atomic<bool> locationChanged{false};
};

namespace {

using Shared = GeoClueLocationManager::Shared;

sd_bus* connect(const GeoClueOptions& options) {
    sd_bus* bus = nullptr;
    int r = 0;
    if (options.busAddress) {
        if (sd_bus_new(&bus) < 0) return nullptr;
        r = sd_bus_set_address(bus, options.busAddress->c_str());
        // A connection opened by address must be marked as a bus client, so that sd-bus sends the
        // Hello call a message bus expects first. sd_bus_open_system does this itself.
        if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0) r = sd_bus_start(bus);
    } else {
        r = sd_bus_open_system(&bus);
    }
    if (r < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    // sd-bus takes the timeout in microseconds, so 3000 ms becomes 3000000.
    sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(options.callTimeout.count()) * 1000u);
    return bus;
}

// Runs on the worker, inside sd_bus_process. It only raises a flag; the paths carried by the
// signal are not read, because currentFix asks the client for its Location property.
int onLocationUpdated(sd_bus_message*, void* userdata, sd_bus_error*) {
    static_cast<Shared*>(userdata)->locationChanged = true;
    return 0;
}

// Creates and starts the client. Returns the status the user's answer amounts to.
Authorization startClient(Shared& s, const GeoClueOptions& options, std::uint32_t level, sd_bus_slot** slot) {
    // When a later step fails, s.bus stays open and the worker's cleanup closes it.
    s.bus = connect(options);
    if (!s.bus) return Authorization::restricted;
    {
        BusError e;
        MessageRef reply;
        if (sd_bus_call_method(s.bus, service, managerPath, managerInterface, "GetClient", &e.error, &reply.m, "") < 0)
            return e.refused() ? Authorization::denied : Authorization::restricted;
        const char* path = nullptr;
        if (sd_bus_message_read(reply.m, "o", &path) < 0 || !path) return Authorization::restricted;
        // The path points into the reply, which is released at the end of this block, so it has to
        // be copied.
        s.client = path;
    }
    {
        // The desktop id must be in place before Start, as GeoClue uses it to decide whether this
        // program may have the position.
        BusError e;
        if (sd_bus_set_property(s.bus, service, s.client.c_str(), clientInterface, "DesktopId", &e.error, "s",
                                options.desktopId.c_str()) < 0)
            return e.refused() ? Authorization::denied : Authorization::restricted;
    }
    {
        BusError e;
        if (sd_bus_set_property(s.bus, service, s.client.c_str(), clientInterface, "RequestedAccuracyLevel", &e.error,
                                "u", level) < 0)
            return e.refused() ? Authorization::denied : Authorization::restricted;
    }
    // Subscribed before Start, so that an update sent as soon as the client runs is not missed.
    if (sd_bus_match_signal(s.bus, slot, service, s.client.c_str(), clientInterface, "LocationUpdated",
                            onLocationUpdated, &s) < 0)
        return Authorization::restricted;
    BusError e;
    if (sd_bus_call_method(s.bus, service, s.client.c_str(), clientInterface, "Start", &e.error, nullptr, "") < 0)
        return e.refused() ? Authorization::denied : Authorization::restricted;
    return Authorization::authorizedWhenInUse;
}

// The client's current fix, if it has one.
std::optional<Location> currentFix(Shared& s) {
    char* path = nullptr;
    {
        BusError e;
        if (sd_bus_get_property_string(s.bus, service, s.client.c_str(), clientInterface, "Location", &e.error,
                                       &path) < 0)
            return std::nullopt;
    }
    // GeoClue gives the path "/" while the client has no location yet; a null path is treated the
    // same way.
    std::string location = path ? path : "/";
    free(path);
    if (location == "/") return std::nullopt;
    Location fix;
    BusError e1, e2, e3, e4;
    // A fix needs all three numbers: the first read that fails ends the chain and no partly filled
    // fix is returned.
    if (sd_bus_get_property_trivial(s.bus, service, location.c_str(), locationInterface, "Latitude", &e1.error, 'd',
                                    &fix.coordinate.latitude) < 0 ||
        sd_bus_get_property_trivial(s.bus, service, location.c_str(), locationInterface, "Longitude", &e2.error, 'd',
                                    &fix.coordinate.longitude) < 0 ||
        sd_bus_get_property_trivial(s.bus, service, location.c_str(), locationInterface, "Accuracy", &e3.error, 'd',
                                    &fix.horizontalAccuracy) < 0)
        return std::nullopt;
    MessageRef reply;
    std::uint64_t seconds = 0, micros = 0;
    if (sd_bus_get_property(s.bus, service, location.c_str(), locationInterface, "Timestamp", &e4.error, &reply.m,
                            "(tt)") < 0 ||
        sd_bus_message_read(reply.m, "(tt)", &seconds, &micros) < 0)
        return std::nullopt;
    // The pair holds seconds and microseconds: 10 and 500000 become 10.5.
    fix.timestamp = dates::Date::fromUnix(static_cast<double>(seconds) + static_cast<double>(micros) / 1e6);
    return fix;
}

}  // namespace

GeoClueLocationManager::GeoClueLocationManager(Poster poster, GeoClueOptions options)
    : poster_(std::move(poster)), options_(std::move(options)), shared_(std::make_shared<Shared>()) {}

// Clearing the flag disarms jobs already posted. The join must finish before the members go,
// because the worker uses the shared state through a raw pointer; it sees stop at the top of its
// next pass.
GeoClueLocationManager::~GeoClueLocationManager() {
    *alive_ = false;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    if (shared_->worker.joinable()) shared_->worker.join();
}

void GeoClueLocationManager::setDesiredAccuracy(double metres) {
    // The level counts if set before the authorisation request, which copies it for the worker.
    std::lock_guard lock(shared_->mutex);
    shared_->level = levelFor(metres);
}

void GeoClueLocationManager::deliverStatus(Authorization status) {
    // Stored before the delegate is told, so that a requestLocation made inside the callback
    // already passes the authorisation check.
    status_ = status;
    if (auto* d = delegate()) d->locationManagerDidChangeAuthorization(*this);
}

void GeoClueLocationManager::requestWhenInUseAuthorization() {
    // The status stays notDetermined until the worker's posted answer runs. In between, the
    // joinable thread is what keeps a second request from starting another worker.
    if (status_ != Authorization::notDetermined || shared_->worker.joinable()) return;
    std::uint32_t level;
    {
        std::lock_guard lock(shared_->mutex);
        level = shared_->level;
    }
    auto* self = this;
    // The worker reaches this manager only through jobs posted to the main queue, which check that
    // it is still alive there; the destructor joins the worker before the shared state goes.
    shared_->worker = std::thread([s = shared_.get(), options = options_, level, poster = poster_, alive = alive_,
                                   self] {
        auto post = [&](std::function<void()> job) {
            poster([alive, job = std::move(job)] {
                if (*alive) job();
            });
        };
        sd_bus_slot* slot = nullptr;
        const Authorization status = startClient(*s, options, level, &slot);
        // Posted before the loop starts, so the status goes to the poster ahead of any fix or
        // failure. Without authorisation the loop is skipped and the thread goes straight to its
        // cleanup.
        post([self, status] { self->deliverStatus(status); });

        bool running = status == Authorization::authorizedWhenInUse;
        bool looked = false;  // the current fix was read since the request began
        while (running) {
            {
                std::unique_lock lock(s->mutex);
                if (s->stop) break;
            }
            // Handles everything already received, which may set locationChanged, before the
            // requests are looked at.
            while (sd_bus_process(s->bus, nullptr) > 0) {
            }
            bool want = false;
            std::chrono::steady_clock::time_point since;
            {
                std::lock_guard lock(s->mutex);
                want = s->wanted > 0;
                since = s->wantedSince;
            }
            if (!want) looked = false;
            // A new request reads the current fix at once; if there is none, it is read again only
            // after an update signal. On that first look the short circuit leaves locationChanged
            // alone, so an update noted earlier costs one further read at most.
            if (want && (!looked || s->locationChanged.exchange(false))) {
                looked = true;
                std::optional<Location> fix = currentFix(*s);
                if (fix) {
                    {
                        std::lock_guard lock(s->mutex);
                        // One fix answers everything waiting: with wanted at 3, a single update is
                        // posted and the count drops to 0.
                        s->wanted = 0;
                    }
                    post([self, fix = *fix] {
                        if (auto* d = self->delegate()) d->locationManagerDidUpdateLocations(*self, {fix});
                    });
                }
            }
            if (want && looked) {
                bool late = false;
                {
                    std::lock_guard lock(s->mutex);
                    // wanted is read again because a fix found just above has already set it to 0,
                    // and an answered request must not fail as well.
                    late = s->wanted > 0 && std::chrono::steady_clock::now() - since >= options.fixTimeout;
                }
                if (late) {
                    {
                        std::lock_guard lock(s->mutex);
                        s->wanted = 0;
                    }
                    post([self] {
                        if (auto* d = self->delegate())
                            d->locationManagerDidFail(*self, LocationError(LocationIssue::locationUnknown));
                    });
                }
            }
            // Short waits keep a stop or a new request from lingering.
            if (sd_bus_wait(s->bus, 100000) < 0) {
                post([self] {
                    if (auto* d = self->delegate())
                        d->locationManagerDidFail(*self, LocationError(LocationIssue::locationUnknown));
                });
                break;
            }
        }
        if (s->bus) {
            // running is still true after a stop, so the client is told to stop before the
            // connection closes. A client that never started skips this call.
            if (running && !s->client.empty()) {
                sd_bus_call_method(s->bus, service, s->client.c_str(), clientInterface, "Stop", nullptr, nullptr, "");
            }
            // The signal subscription is released before its bus; the slot may be null if
            // startClient failed early.
            sd_bus_slot_unref(slot);
            sd_bus_flush_close_unref(s->bus);
            s->bus = nullptr;
        }
    });
}

void GeoClueLocationManager::requestLocation() {
    // Any status short of authorised is answered as denied, including notDetermined and
    // restricted.
    if (!isAuthorized(status_)) {
        auto* self = this;
        poster_([self, alive = alive_] {
            if (!*alive) return;
            if (auto* d = self->delegate()) d->locationManagerDidFail(*self, LocationError(LocationIssue::denied));
        });
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        // The deadline runs from the oldest waiting request. With the default 30 s timeout,
        // requests at 0 s and 20 s share one deadline at 30 s.
        if (shared_->wanted == 0) shared_->wantedSince = std::chrono::steady_clock::now();
        ++shared_->wanted;
    }
}

LocationManagerFactory systemLocationManagers(Poster poster) {
    return [poster] { return std::make_unique<GeoClueLocationManager>(poster); };
}

}  // namespace brindlery::platform::location
