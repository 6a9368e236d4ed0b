/*
 * Turns stored requests into deliveries by a repeating cycle over one shared Core. arm sets a
 * clock callback for the earliest nextFire, check moves due entries to the delivered list and
 * presents them, and then it arms again. The public methods edit the same Core, and those that
 * change the pending list save it first and arm afterwards. Clock and desktop callbacks hold weak
 * pointers to Core, and a desktop activation is posted to the main queue before it touches any
 * state. Taps from the shell and from the desktop both end in tapBanner, because the two share the
 * banner's id.
 */
#include "platform/notifications/local_notification_center.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/error.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"
#include "platform/notifications/notification_issue.hpp"

namespace brindlery::platform::notifications {

using nlohmann::json;

namespace {

// 8 << 20 is 8,388,608 bytes, the size load hands to readFile.
constexpr std::size_t maxFileBytes = 8u << 20;
// The timer never waits longer than this, so that a change of the system time is caught up.
constexpr auto longestWait = std::chrono::seconds(60);

// A pending request with its computed time. An empty nextFire means that no time was found: arm
// passes over the entry, pendingRequests hides it and the next check erases it.
struct Entry {
    NotificationRequest request;
    std::optional<Date> nextFire;
};

// Absent fields are left out rather than written as 0, because absent means "any value" to the
// matcher. Hour 8 alone is stored as {"hour": 8} and comes back with the other six fields still
// empty.
json componentsToJson(const TriggerComponents& c) {
    json j = json::object();
    auto put = [&](const char* k, const std::optional<int>& v) {
        if (v) j[k] = *v;
    };
    put("year", c.year);
    put("month", c.month);
    put("day", c.day);
    put("hour", c.hour);
    put("minute", c.minute);
    put("second", c.second);
    put("weekday", c.weekday);
    return j;
}

// A missing key leaves its field empty; a key whose value is not a number throws, and load then
// drops that one entry.
TriggerComponents componentsFromJson(const json& j) {
    TriggerComponents c;
    auto get = [&](const char* k, std::optional<int>& v) {
        if (j.contains(k)) v = j.at(k).get<int>();
    };
    get("year", c.year);
    get("month", c.month);
    get("day", c.day);
    get("hour", c.hour);
    get("minute", c.minute);
    get("second", c.second);
    get("weekday", c.weekday);
    return c;
}

// The key inside "trigger" tells the kind, "calendar" or "interval"; a request without a trigger
// has no "trigger" key at all. requestFromJson relies on both.
json requestToJson(const NotificationRequest& r) {
    json j{{"identifier", r.identifier}, {"title", r.content.title}, {"body", r.content.body},
        {"sound", r.content.sound}, {"userInfo", r.content.userInfo}};
    if (r.trigger) {
        if (const auto* c = std::get_if<CalendarTrigger>(&*r.trigger))
            j["trigger"] = {{"calendar", componentsToJson(c->dateComponents)}, {"repeats", c->repeats}};
        else if (const auto* i = std::get_if<IntervalTrigger>(&*r.trigger))
            j["trigger"] = {{"interval", i->seconds}, {"repeats", i->repeats}};
    }
    return j;
}

// Throws on a missing key or a wrong type, so a caller gets a complete request or none. load calls
// it inside a try for each entry.
NotificationRequest requestFromJson(const json& j) {
    NotificationRequest r;
    r.identifier = j.at("identifier").get<std::string>();
    r.content.title = j.at("title").get<std::string>();
    r.content.body = j.at("body").get<std::string>();
    r.content.sound = j.at("sound").get<bool>();
    r.content.userInfo = j.at("userInfo").get<std::map<std::string, std::string>>();
    if (j.contains("trigger")) {
        const auto& t = j.at("trigger");
        bool repeats = t.at("repeats").get<bool>();
        if (t.contains("calendar"))
            r.trigger = CalendarTrigger{componentsFromJson(t.at("calendar")), repeats};
        else
            r.trigger = IntervalTrigger{t.at("interval").get<double>(), repeats};
        // A trigger from the file passes the same check as one given to add. following depends on
        // this, since it divides by the interval's seconds.
        validate(*r.trigger);
    }
    if (r.identifier.empty()) throw std::invalid_argument("identifier");
    return r;
}

}  // namespace

// Held by a shared_ptr so that callbacks can keep weak pointers and find out whether the centre
// still exists. owner points back to the centre for its delegate, its observers and tapBanner.
struct LocalNotificationCenter::Core {
    LocalNotificationCenter* owner = nullptr;
    runtime::Runtime* rt = nullptr;
    std::filesystem::path file;
    std::unique_ptr<DesktopNotifier> desktop;
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    std::vector<Entry> pending;
    std::vector<DeliveredNotification> delivered;
    std::vector<Banner> banners;
    // Banner ids count up from 1 in each run and are not saved, just as the banners themselves are
    // not.
    std::uint64_t nextBanner = 1;
    std::uint64_t generation = 0;

    Date now() const { return Date::fromTimePoint(rt->clock().wallNow()); }

    // Without a trigger the time is `from` itself, so arm computes a wait of zero and the request
    // goes through check like the others. An empty result means that the calendar fields match no
    // moment within nextMatch's horizon.
    std::optional<Date> firstFire(const NotificationRequest& r, Date from) const {
        if (!r.trigger) return from;
        if (const auto* c = std::get_if<CalendarTrigger>(&*r.trigger))
            return nextMatch(c->dateComponents, from, dates::deviceTimeZone());
        return from.addingSeconds(std::get<IntervalTrigger>(*r.trigger).seconds);
    }

    // After a delivery at `fired`, seen at `now`: the next time of a repeating request, past `now`.
    std::optional<Date> following(const NotificationRequest& r, Date fired, Date now) const {
        if (!r.trigger) return std::nullopt;
        if (const auto* c = std::get_if<CalendarTrigger>(&*r.trigger)) {
            if (!c->repeats) return std::nullopt;
            // Searching from the later of the two times skips the occurrences missed in between: a
            // daily 08:00 request seen three days late gives one delivery and then the next 08:00
            // to come.
            return nextMatch(c->dateComponents, std::max(fired, now), dates::deviceTimeZone());
        }
        const auto& i = std::get<IntervalTrigger>(*r.trigger);
        if (!i.repeats) return std::nullopt;
        // Whole intervals passed, plus one, which keeps the original rhythm. With 60 seconds,
        // fired at 0 and seen at 150, floor(2.5) + 1 = 3 gives 180; seen at exactly 120 it also
        // gives 180, strictly after now.
        double steps = std::floor(now.since(fired) / i.seconds) + 1;
        return fired.addingSeconds(std::max(1.0, steps) * i.seconds);
    }

    // Fills the fields from the file and leaves the defaults where the file cannot be read or
    // parsed. The stored nextFire is taken as it is, not computed anew, which is how a time that
    // passed while the program was closed is still seen as due.
    void load() {
        json j;
        try {
            auto bytes = files::readFile(file, maxFileBytes);
            j = json::parse(bytes.begin(), bytes.end());
        } catch (const Error<files::FileIssue>&) {
            return;
        } catch (const json::exception&) {
            return;
        }
        if (!j.is_object()) return;
        try {
            if (auto s = fromRaw<AuthorizationStatus>(j.value("authorization", std::string{}))) status = *s;
        } catch (const json::exception&) {
        }
        // One bad entry does not cost the others.
        std::set<std::string> seen;
        if (j.contains("pending") && j["pending"].is_array()) {
            for (const auto& e : j["pending"]) {
                try {
                    Entry entry{requestFromJson(e.at("request")), std::nullopt};
                    if (e.contains("nextFire") && e["nextFire"].is_number()) entry.nextFire = Date{e["nextFire"].get<double>()};
                    // The first entry with an identifier wins and later duplicates are dropped, so
                    // the list holds one entry per identifier, as add also ensures.
                    if (seen.insert(entry.request.identifier).second) pending.push_back(std::move(entry));
                } catch (const std::exception&) {
                }
            }
        }
        if (j.contains("delivered") && j["delivered"].is_array()) {
            for (const auto& e : j["delivered"]) {
                try {
                    delivered.push_back({requestFromJson(e.at("request")), Date{e.at("date").get<double>()}});
                } catch (const std::exception&) {
                }
            }
        }
    }

    // Writes the whole state each time, not a difference. A file error leaves as storeFailed, the
    // type that check and tapBanner catch; add and setAuthorizationStatus undo their change and
    // throw it on.
    void save() {
        json p = json::array(), d = json::array();
        for (const auto& e : pending) {
            json item{{"request", requestToJson(e.request)}};
            if (e.nextFire) item["nextFire"] = e.nextFire->seconds;
            p.push_back(std::move(item));
        }
        for (const auto& n : delivered) d.push_back({{"request", requestToJson(n.request)}, {"date", n.date.seconds}});
        json j{{"authorization", rawValue(status)}, {"pending", p}, {"delivered", d}};
        try {
            files::createFolders(file.parent_path());
            files::writeAtomically(file, j.dump());
        } catch (const Error<files::FileIssue>& e) {
            throw Error<NotificationIssue>(NotificationIssue::storeFailed, e.detail().empty() ? e.what() : e.detail());
        }
    }

    // Arms one timer at the earliest pending time; an older timer is recognised by its generation.
    void arm(const std::shared_ptr<Core>& self) {
        // Raised even when nothing is left to wait for, so a callback scheduled earlier finds a
        // different number and does nothing.
        const auto gen = ++generation;
        std::optional<Date> first;
        for (const auto& e : pending) {
            if (e.nextFire && (!first || *e.nextFire < *first)) first = e.nextFire;
        }
        if (!first) return;
        // An overdue time gives a negative difference, raised here to zero. With the cap, a
        // request 150 seconds away wakes the program after 60, 120 and 150 seconds; the first two
        // checks find nothing due and arm again.
        auto wait = std::chrono::duration<double>(std::max(0.0, first->since(now())));
        auto capped = std::min<std::chrono::duration<double>>(wait, longestWait);
        auto deadline = rt->clock().now() + std::chrono::duration_cast<runtime::Duration>(capped);
        rt->clock().schedule(deadline, [weak = std::weak_ptr<Core>(self), gen] {
            auto core = weak.lock();
            if (!core || core->generation != gen) return;
            core->check(core);
        });
    }

    // Works in stages: collect what is due and move the pending list on, update the delivered
    // list, save, present, arm. Presenting calls the delegate and the observers, which may call
    // add or remove, so it waits until the loop over pending has ended and works from the local
    // copy in `due`.
    void check(const std::shared_ptr<Core>& self) {
        const Date at = now();
        std::vector<DeliveredNotification> due;
        bool changed = false;
        for (auto it = pending.begin(); it != pending.end();) {
            if (!it->nextFire) {
                // Nothing will ever match: the request can only wait forever, so it goes.
                it = pending.erase(it);
                changed = true;
                continue;
            }
            if (*it->nextFire > at) {
                ++it;
                continue;
            }
            // The date recorded is the moment of this check, not the planned time, so a late
            // delivery carries the later date.
            due.push_back({it->request, at});
            auto next = following(it->request, *it->nextFire, at);
            if (next) {
                it->nextFire = next;
                ++it;
            } else {
                it = pending.erase(it);
            }
        }
        // While notifications are not allowed, due requests are still used up: one-time ones are
        // erased and repeating ones move on, but nothing is delivered or shown.
        const bool allowed = allowsNotifications(status);
        if (allowed) {
            for (const auto& n : due) {
                // A repeated delivery replaces the earlier one with the same identifier and goes
                // to the end. This keeps the list oldest first, so trimming to the limit removes
                // from the front.
                std::erase_if(delivered, [&](const DeliveredNotification& d) { return d.request.identifier == n.request.identifier; });
                delivered.push_back(n);
            }
            while (delivered.size() > deliveredLimit) delivered.erase(delivered.begin());
        }
        // Most wake-ups find nothing due: the file is written only when something changed.
        if (changed || !due.empty()) {
            try {
                save();
            } catch (const Error<NotificationIssue>&) {
                // Delivery goes on; the next change writes the file again.
            }
        }
        if (allowed) {
            for (const auto& n : due) present(n);
        }
        // Comes last because the delegate may have changed the pending list during present; this
        // call replaces any timer set on the way.
        arm(self);
    }

    void present(const DeliveredNotification& n) {
        // Without a delegate, as the system would show it: banner, list and sound.
        PresentationOptions options{true, true, true, false};
        if (auto* d = owner->delegate()) options = d->willPresent(n);
        // With neither banner nor list wanted there is no banner entry, though the notification
        // stays in the delivered list. A list-only answer adds the entry for the shell but does
        // not call the desktop.
        if (!options.banner && !options.list) return;
        Banner b{nextBanner++, n, options.sound};
        banners.push_back(b);
        if (options.banner && desktop) desktop->show(b.id, n.request.content.title, n.request.content.body, options.sound);
        owner->notify();
    }
};

LocalNotificationCenter::LocalNotificationCenter(
    runtime::Runtime& runtime, std::filesystem::path folder, std::unique_ptr<DesktopNotifier> desktop)
    : core_(std::make_shared<Core>()) {
    core_->owner = this;
    core_->rt = &runtime;
    core_->file = std::move(folder) / fileName;
    core_->desktop = std::move(desktop);
    core_->load();
    if (core_->desktop) {
        // The callback does no work itself but posts to the main queue. The weak pointer is locked
        // only there, so an activation that arrives after the centre is destroyed is dropped.
        core_->desktop->setActivated([weak = std::weak_ptr<Core>(core_), main = runtime.main().core()](std::uint64_t key) {
            main->post([weak, key] {
                if (auto core = weak.lock()) core->owner->tapBanner(key);
            });
        });
    }
    // Must follow load, which supplies the times to wait for.
    core_->arm(core_);
}

LocalNotificationCenter::~LocalNotificationCenter() {
    if (core_->desktop) core_->desktop->setActivated(nullptr);
}

AuthorizationStatus LocalNotificationCenter::authorizationStatus() { return core_->status; }

bool LocalNotificationCenter::requestAuthorization(AuthorizationOptions) {
    // Only an undetermined status changes here; the options play no part. Granting saves the file,
    // so this can throw storeFailed, and the status then stays undetermined.
    if (core_->status == AuthorizationStatus::notDetermined) setAuthorizationStatus(AuthorizationStatus::authorized);
    return allowsNotifications(core_->status);
}

// Pending requests and the timer are left alone, since check reads the status at the moment of
// delivery.
void LocalNotificationCenter::setAuthorizationStatus(AuthorizationStatus status) {
    if (status == core_->status) return;
    const auto before = core_->status;
    core_->status = status;
    try {
        core_->save();
    } catch (...) {
        core_->status = before;
        throw;
    }
}

void LocalNotificationCenter::add(const NotificationRequest& request) {
    if (request.identifier.empty()) throw Error<NotificationIssue>(NotificationIssue::badIdentifier);
    if (request.trigger) validate(*request.trigger);
    if (!allowsNotifications(core_->status)) throw Error<NotificationIssue>(NotificationIssue::notAllowed);
    // A calendar trigger can pass validate and still match nothing, such as 30 February. It is
    // accepted without an error, with an empty time.
    Entry entry{request, core_->firstFire(request, core_->now())};
    auto before = core_->pending;
    auto it = std::find_if(core_->pending.begin(), core_->pending.end(),
        [&](const Entry& e) { return e.request.identifier == request.identifier; });
    // Replacing in place keeps the request's position, while its time is counted afresh from now.
    if (it != core_->pending.end())
        *it = std::move(entry);
    else
        core_->pending.push_back(std::move(entry));
    try {
        core_->save();
    } catch (...) {
        // A request that could not be kept is not half added.
        core_->pending = std::move(before);
        throw;
    }
    core_->arm(core_);
}

std::vector<NotificationRequest> LocalNotificationCenter::pendingRequests() {
    std::vector<NotificationRequest> out;
    for (const auto& e : core_->pending) {
        if (e.nextFire) out.push_back(e.request);
    }
    return out;
}

std::optional<Date> LocalNotificationCenter::nextFireDate(const std::string& identifier) const {
    for (const auto& e : core_->pending) {
        if (e.request.identifier == identifier) return e.nextFire;
    }
    return std::nullopt;
}

void LocalNotificationCenter::removePendingRequests(const std::vector<std::string>& identifiers) {
    // Unknown identifiers are ignored, and when none matches nothing is written and the timer
    // stays as it is.
    const std::set<std::string> gone(identifiers.begin(), identifiers.end());
    auto removed = std::erase_if(core_->pending, [&](const Entry& e) { return gone.count(e.request.identifier) != 0; });
    if (removed == 0) return;
    core_->save();
    core_->arm(core_);
}

void LocalNotificationCenter::removeAllPendingRequests() {
    if (core_->pending.empty()) return;
    core_->pending.clear();
    core_->save();
    core_->arm(core_);
}

std::vector<DeliveredNotification> LocalNotificationCenter::deliveredNotifications() { return core_->delivered; }

void LocalNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers) {
    const std::set<std::string> gone(identifiers.begin(), identifiers.end());
    auto removed = std::erase_if(core_->delivered, [&](const DeliveredNotification& d) { return gone.count(d.request.identifier) != 0; });
    auto hidden = std::erase_if(core_->banners, [&](const Banner& b) { return gone.count(b.notification.request.identifier) != 0; });
    // Observers follow the banners and the file holds the delivered list, so each is updated only
    // if its own list changed. The two can differ, because a dismissed banner leaves its
    // notification delivered.
    if (hidden) notify();
    if (removed) core_->save();
}

void LocalNotificationCenter::removeAllDeliveredNotifications() {
    const bool hadBanners = !core_->banners.empty();
    core_->banners.clear();
    if (hadBanners) notify();
    if (core_->delivered.empty()) return;
    core_->delivered.clear();
    core_->save();
}

const std::vector<Banner>& LocalNotificationCenter::banners() const { return core_->banners; }

bool LocalNotificationCenter::tapBanner(std::uint64_t id) {
    auto it = std::find_if(core_->banners.begin(), core_->banners.end(), [&](const Banner& b) { return b.id == id; });
    if (it == core_->banners.end()) return false;
    // Copied before the erase, which invalidates the iterator; the copy is needed below for the
    // identifier and the response.
    auto notification = it->notification;
    core_->banners.erase(it);
    notify();
    std::erase_if(core_->delivered, [&](const DeliveredNotification& d) { return d.request.identifier == notification.request.identifier; });
    try {
        core_->save();
    } catch (const Error<NotificationIssue>&) {
        // The tap still counts; only the delivered list on disk is behind.
    }
    // Called after both lists are updated, so a delegate that queries the centre no longer finds
    // the tapped notification.
    if (auto* d = delegate()) d->didReceive(NotificationResponse{notification, std::string(defaultActionIdentifier)});
    return true;
}

void LocalNotificationCenter::dismissBanner(std::uint64_t id) {
    // The delivered list keeps the notification, so there is nothing to save.
    if (std::erase_if(core_->banners, [&](const Banner& b) { return b.id == id; })) notify();
}

}  // namespace brindlery::platform::notifications
