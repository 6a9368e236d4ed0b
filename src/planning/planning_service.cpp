/*
 * Works out the style of a day, keeps the reminder and calendar settings, and brings the pending
 * evening reminders up to date after a change. Settings and watched signals lead to queue(), which
 * raises a revision number and starts one worker coroutine if none is active. The worker waits out
 * the debounce, then rebuild() reads the agenda, collects the inputs, composes the messages in the
 * background and passes them to replaceRequests(). Work that was suspended compares its revision
 * and its weak life token before publishing, so a newer request or the end of the service makes it
 * stop. Until attach() has supplied the store and the weather, a rebuild ends at once.
 */
#include "planning/planning_service.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "engine/style_wish.hpp"
#include "model/day_keys.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::planning {

namespace rtm = platform::runtime;
namespace dates = platform::dates;
namespace notes = platform::notifications;
namespace cal = platform::calendar;
using rtm::Task;

namespace {

// The pointer is null until install() and again after uninstall(), which is how shared() tells
// that there is no instance.
std::unique_ptr<PlanningService>& instance() {
    static std::unique_ptr<PlanningService> service;
    return service;
}

// Without a readable value, or with one outside 0 to 1439, the default of 1320 applies: 1439
// (23:59) is kept, 1440 is not.
int storedMinutes(const platform::defaults::UserDefaults& defaults) {
    const auto read = defaults.get<std::int64_t>(PlanningService::minutesKey);
    if (read.value && *read.value >= 0 && *read.value < 1440) return static_cast<int>(*read.value);
    return PlanningService::defaultMinutes;
}

// compare() clamps the length, so an identifier shorter than the prefix is simply unequal and
// nothing is thrown.
bool isEvening(std::string_view id) {
    return id.compare(0, PlanningRules::eveningPrefix.size(), PlanningRules::eveningPrefix) == 0;
}

// The stored history when it reads as identifier → seconds; whole numbers count as seconds too.
std::optional<std::map<std::string, double>> readHistory(const platform::defaults::UserDefaults& defaults) {
    const auto read = defaults.get<platform::defaults::Dictionary>(PlanningService::scheduledKey);
    // No dictionary and a dictionary with one non-numeric entry give the same empty result: a
    // single bad entry discards the whole history.
    if (!read.value) return std::nullopt;
    std::map<std::string, double> out;
    for (const auto& [id, scalar] : *read.value) {
        if (const auto* d = std::get_if<double>(&scalar))
            out.emplace(id, *d);
        else if (const auto* i = std::get_if<std::int64_t>(&scalar))
            out.emplace(id, static_cast<double>(*i));
        else
            return std::nullopt;
    }
    return out;
}

// Seconds are left out without loss because atTime() sets them to zero. The same components later
// serve to compare a pending trigger with the wanted one.
notes::TriggerComponents triggerAt(Date fire, const dates::TimeZone& zone) {
    const auto c = dates::components(fire, zone);
    notes::TriggerComponents t;
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    t.hour = c.hour;
    t.minute = c.minute;
    return t;
}

// The moment of `hour`:`minute` on the local day of `day`: a time skipped by a clock change gives
// the first moment after it, a repeated time its first occurrence.
std::optional<Date> atTime(Date day, int minutes, const dates::TimeZone& zone) {
    auto c = dates::components(day, zone);
    // 1290 minutes give hour 21 and minute 30.
    c.hour = minutes / 60;
    c.minute = minutes % 60;
    c.second = 0;
    return dates::makeDate(c, zone);
}

}  // namespace

// The service references are declared before the published fields, so the stored settings can
// already be read from defaults_ in this list. Keep that declaration order in the header. A switch
// that was never stored starts as off.
PlanningService::PlanningService(Services services)
    : rt_(services.runtime),
      defaults_(services.defaults),
      center_(services.notifications),
      calendarStore_(services.calendar),
      suggestions_(this),
      calendarEnabled_(this, defaults_.get<bool>(calendarKey).valueOr(false)),
      reminderEnabled_(this, defaults_.get<bool>(reminderKey).valueOr(false)),
      minutes_(this, storedMinutes(defaults_)),
      calendarBlocked_(this, false),
      reminderBlocked_(this, false),
      asking_(this, false),
      schedulingMessage_(this),
      plannedCount_(this, 0),
      agenda_(services.runtime, services.calendar) {}

PlanningService::~PlanningService() {
    // The token goes first: a worker or callback that still runs during or after the cancellation
    // finds it expired and leaves the members alone.
    life_.reset();
    worker_.cancel();
}

// When an instance exists, the services passed in are ignored, even if they are different ones.
PlanningService& PlanningService::install(Services services) {
    auto& s = instance();
    if (!s) s = std::make_unique<PlanningService>(services);
    return *s;
}

void PlanningService::uninstall() { instance().reset(); }

PlanningService& PlanningService::shared() {
    auto& s = instance();
    if (!s) throw std::logic_error("Le service de planification n’est pas encore installé.");
    return *s;
}

// Wall time, for days and firing times. The debounce measures with clock().now() instead.
Date PlanningService::now() const { return Date::fromTimePoint(rt_.clock().wallNow()); }

void PlanningService::store(std::string_view key, platform::defaults::Value value) {
    try {
        defaults_.set(key, std::move(value));
    } catch (const std::exception&) {
        // The setting holds in memory for this run; the next change writes it again.
    }
}

// ---- The style of a day -------------------------------------------------------------------------

Occasion PlanningService::occasion(Date day, const model::Dressing& db) const {
    const auto key = model::dayKey(day);
    const auto& data = db.data();
    if (auto it = data.occasions.find(key); it != data.occasions.end()) return it->second;
    // A saved outfit outranks the wish, so changing the wish does not alter the style of a day
    // that already has an outfit.
    if (auto saved = db.last(day)) return saved->occasion;
    std::string wish;
    if (data.moods) {
        if (auto it = data.moods->find(key); it != data.moods->end()) wish = it->second;
    }
    if (auto named = engine::StyleWish(wish).occasion) return *named;
    if (auto s = suggestion(day)) return *s;
    const int weekday = dates::components(day, dates::deviceTimeZone()).weekday;
    // Weekday 2 becomes index 0 and weekday 1 becomes index 6, so the routine starts with the day
    // numbered 2 and ends with the day numbered 1.
    const auto index = static_cast<std::size_t>((weekday + 5) % 7);
    // A routine with fewer than seven entries falls back to office for the days it lacks.
    return index < data.routine.size() ? data.routine[index] : Occasion::office;
}

std::optional<Occasion> PlanningService::suggestion(Date day) const {
    // The switch is tested before the map, because rebuild() can turn reading off a moment before
    // it replaces the old suggestions.
    if (!calendarEnabled()) return std::nullopt;
    const auto& map = suggestions();
    if (auto it = map.find(model::dayKey(day)); it != map.end()) return it->second;
    return std::nullopt;
}

// ---- Settings -------------------------------------------------------------------------------------

Date PlanningService::time() const {
    const Date current = now();
    return atTime(current, minutes(), dates::deviceTimeZone()).value_or(current);
}

void PlanningService::setTime(Date date) {
    // A date that is not finite has no hour or minute to take, so the current setting stays.
    if (!std::isfinite(date.seconds)) return;
    const auto c = dates::components(date, dates::deviceTimeZone());
    // 22:15 is kept as 1335; the day and the seconds of the date are dropped.
    minutes_ = c.hour * 60 + c.minute;
    store(minutesKey, static_cast<std::int64_t>(minutes()));
    queue();
}

bool PlanningService::hasNotificationAccess() { return notes::allowsNotifications(center_.authorizationStatus()); }

Task<void> PlanningService::setReminder(bool on) {
    // A second call while one is still being answered is ignored, not queued.
    if (asking()) co_return;
    asking_ = true;
    bool granted = false;
    if (on) {
        // The permission question is put only while the user has not decided; otherwise the
        // current status alone settles the request.
        if (center_.authorizationStatus() == notes::AuthorizationStatus::notDetermined) {
            try {
                center_.requestAuthorization({true, true, false});
            } catch (const std::exception&) {
                // the status read below decides
            }
        }
        granted = hasNotificationAccess();
    }
    reminderEnabled_ = granted;
    // Blocked means wanted but refused, so switching off clears it.
    reminderBlocked_ = on && !granted;
    store(reminderKey, granted);
    schedulingMessage_ = std::nullopt;
    if (!granted) {
        plannedCount_ = 0;
        std::vector<std::string> ids;
        // The identifiers come from the stored history, so the reminders are withdrawn here
        // without waiting for the debounced rebuild, which makes its own pass afterwards.
        if (auto history = readHistory(defaults_)) {
            for (const auto& [id, fired] : *history) {
                if (isEvening(id)) ids.push_back(id);
            }
        }
        if (!ids.empty()) center_.removePendingRequests(ids);
    }
    queue();
    asking_ = false;
}

Task<void> PlanningService::setCalendar(bool on) {
    if (asking()) co_return;
    asking_ = true;
    // Taken before the wait below, since no member may be read after it until the token is known
    // to be alive.
    std::weak_ptr<char> life = life_;
    bool granted = false;
    if (on) {
        const auto status = calendarStore_.authorizationStatus();
        // Write-only access is asked about again because reading events needs full access.
        if (status == cal::AuthorizationStatus::notDetermined || status == cal::AuthorizationStatus::writeOnly) {
            try {
                co_await agenda_.ask();
            } catch (const rtm::Cancelled&) {
                if (life.expired()) co_return;
            } catch (const std::exception&) {
                // the status read again decides
            }
            if (life.expired()) co_return;
        }
        granted = calendarStore_.authorizationStatus() == cal::AuthorizationStatus::fullAccess;
    }
    calendarEnabled_ = granted;
    calendarBlocked_ = on && !granted;
    store(calendarKey, granted);
    // Clears the suggestions now instead of after the debounce.
    if (!granted) suggestions_ = {};
    refresh();
    asking_ = false;
}

// ---- Binding and watching -------------------------------------------------------------------------

void PlanningService::attach(model::Dressing& db, weather::WeatherService& weather) {
    if (db_ == &db && weather_ == &weather) {
        refresh();
        return;
    }
    // The old watches end before the new pair is stored, so a signal from the former store or
    // weather service cannot start a rebuild for the new one.
    detach();
    db_ = &db;
    weather_ = &weather;
    std::weak_ptr<char> life = life_;
    libraryWatch_ = db.subscribe([this, life] {
        if (!life.expired()) queue();
    });
    // Recorded before subscribing, so that only an update later than this one queues a rebuild.
    seenUpdate_ = weather.updatedAt();
    weatherWatch_ = weather.subscribe([this, life] {
        if (life.expired() || weather_ == nullptr) return;
        if (weather_->updatedAt() == seenUpdate_) return;  // another field of the weather changed
        seenUpdate_ = weather_->updatedAt();
        queue();
    });
    calendarWatch_ = calendarStore_.subscribeChanges([this, life] {
        if (!life.expired() && calendarEnabled()) refresh();
    });
    try {
        clockWatch_ = rt_.dayChange().subscribe([this, life] {
            if (!life.expired()) refresh();
        });
    } catch (const std::exception&) {
        // without the clock signal the entry's own day-change refresh still comes
    }
    refresh();
}

void PlanningService::detach() {
    libraryWatch_.reset();
    weatherWatch_.reset();
    calendarWatch_.reset();
    clockWatch_.reset();
    db_ = nullptr;
    weather_ = nullptr;
}

void PlanningService::refresh() {
    // The flag stays set until a rebuild has read the agenda without being overtaken, so plain
    // queue() calls in between do not lose the request.
    readAgenda_ = true;
    queue();
}

// ---- The debounced rebuild ------------------------------------------------------------------------

void PlanningService::queue() {
    // The revision is raised even when a worker is active; that is the only sign it gets that its
    // result is outdated.
    ++revision_;
    lastRequest_ = rt_.clock().now();
    if (working()) return;  // the running worker sees the new revision
    worker_ = work(life_);
}

Task<void> PlanningService::work(std::weak_ptr<char> life) {
    for (;;) {
        // With a request at 0 ms and another at 100 ms, the first sleep ends at 180 ms and finds a
        // changed revision. The next wait is 100 + 180 - 180 = 100 ms, so the rebuild starts at
        // 280 ms.
        const int seen = revision_;
        // Counted from the latest request, so that the rebuild starts exactly once requests have
        // stayed still for the whole delay.
        const auto wait = std::max(rtm::Duration::zero(), lastRequest_ + debounce - rt_.clock().now());
        try {
            co_await rt_.sleep(wait);
        } catch (const rtm::Cancelled&) {
            // an interrupted sleep counts as a completed one
        }
        if (life.expired()) co_return;
        if (revision_ == seen) {
            try {
                co_await rebuild(seen, life);
            } catch (...) {
                // a rebuild never publishes half its work; the next request redoes it
            }
            if (life.expired()) co_return;
            // A request that arrived during the rebuild keeps the loop going for another round.
            // Otherwise worker_ is cleared, and the next queue() starts a new worker.
            if (revision_ == seen || rtm::isCancelled()) {
                worker_ = {};
                co_return;
            }
        } else if (rtm::isCancelled()) {
            worker_ = {};
            co_return;
        }
    }
}

std::vector<PlanningRules::Input> PlanningService::inputs(const std::vector<Date>& days, Date current) const {
    std::vector<PlanningRules::Input> out;
    const auto zone = dates::deviceTimeZone();
    const auto& data = db_->data();
    // Index 0 is today, whose reminder belonged to yesterday evening, so at most six of the seven
    // days yield an input.
    for (std::size_t i = 1; i < days.size(); ++i) {
        const Date d = days[i];
        auto key = model::dayKey(d);
        const int m = minutes();
        if (m < 0 || m >= 1440) continue;
        const auto eve = dates::startOfDay(d, -1, zone);
        if (!eve) continue;
        const auto fire = atTime(*eve, m, zone);
        // A time skipped by a clock change can move past midnight; such a day gets no reminder, as
        // it would no longer fall on the evening before.
        if (!fire || !dates::isSameDay(*fire, *eve, zone)) continue;
        // At 22:30 with a 22:00 setting, tomorrow is left out and the day after is still planned.
        if (!(*fire > current)) continue;
        std::optional<model::Forecast> weather;
        // A forecast entered by hand takes precedence over the weather service. With neither, the
        // day is skipped.
        if (auto it = data.manual.find(key); it != data.manual.end())
            weather = it->second;
        else
            weather = weather_->forecast(d);
        if (!weather) continue;
        const Occasion style = occasion(d, *db_);
        std::vector<model::Garment> planned;
        // The saved outfit counts only if its style is still the one that holds for the day, for
        // instance after another style was chosen explicitly.
        if (auto saved = db_->last(d); saved && saved->occasion == style) {
            auto pieces = db_->pieces(saved->pieces);
            // If even one piece can no longer be found, planned stays empty, so the reminder never
            // lists part of an outfit.
            if (pieces.size() == saved->pieces.size()) planned = std::move(pieces);
        }
        std::string wish;
        if (data.moods) {
            if (auto it = data.moods->find(key); it != data.moods->end()) wish = it->second;
        }
        out.push_back(PlanningRules::Input{d, std::move(key), *fire, *weather, style, db_->recent(d),
                                           std::move(planned), std::move(wish)});
    }
    return out;
}

Task<void> PlanningService::rebuild(int version, std::weak_ptr<char> life) {
    if (db_ == nullptr || weather_ == nullptr) co_return;
    const auto zone = dates::deviceTimeZone();
    const Date current = now();
    std::vector<Date> days;
    for (int i = 0; i < 7; ++i) days.push_back(dates::startOfDay(current, i, zone).value_or(current));

    if (readAgenda_) {
        // Access can be withdrawn outside the program. The switch then goes off, is shown as
        // blocked and is stored that way.
        if (calendarEnabled() && calendarStore_.authorizationStatus() != cal::AuthorizationStatus::fullAccess) {
            calendarEnabled_ = false;
            calendarBlocked_ = true;
            store(calendarKey, false);
        }
        std::map<std::string, Occasion> map;
        if (calendarEnabled()) {
            auto styles = co_await agenda_.read(days);
            for (const auto& [date, style] : styles) map[model::dayKey(date)] = style;
        } else {
            co_await agenda_.releaseStore();
        }
        // Leaving before the flag is cleared makes the next rebuild read the agenda again.
        if (life.expired() || revision_ != version) co_return;
        readAgenda_ = false;
        // Assigned only on a difference, so an unchanged agenda does not publish the same map
        // again.
        if (suggestions() != map) suggestions_ = std::move(map);
    }

    if (reminderEnabled()) {
        const bool access = hasNotificationAccess();
        if (!access) {
            reminderEnabled_ = false;
            reminderBlocked_ = true;
            store(reminderKey, false);
        }
    }

    if (reminderEnabled()) {
        // The job and its task are named locals: a lambda built inside a co_await expression is
        // not kept alive correctly by g++ 12.
        auto job = [batch = inputs(days, current), garments = db_->data().garments] {
            std::vector<PlanningRules::Message> out;
            const auto& styling = engine::Accords::current();
            for (const auto& input : batch) {
                if (auto m = PlanningRules::recommendation(input, garments, styling)) out.push_back(std::move(*m));
            }
            return out;
        };
        // The job owns copies of the inputs and garments, so changes to the store during the
        // background work do not reach it.
        auto batch = rt_.background(rtm::Priority::utility, std::move(job));
        auto messages = co_await std::move(batch);
        if (life.expired() || revision_ != version) co_return;
        replaceRequests(messages);
    } else if (defaults_.has(scheduledKey)) {
        // With reminders off but a history stored, the pass still runs with no messages, to remove
        // stale requests and rewrite the history.
        replaceRequests({});
    }
    // Rebuilds that were overtaken, failed or had nothing attached are not counted.
    ++completedRebuilds_;
}

// One scheduling pass. The notification centre answers at once, so no newer revision can come in
// while it runs.
void PlanningService::replaceRequests(const std::vector<PlanningRules::Message>& messages) {
    std::vector<notes::NotificationRequest> current;
    for (auto& r : center_.pendingRequests()) {
        // Other pending notifications are left out here, so the plan sees only the evening ones as
        // pending.
        if (isEvening(r.identifier)) current.push_back(std::move(r));
    }
    std::set<std::string> deliveredIDs;
    for (const auto& d : center_.deliveredNotifications()) deliveredIDs.insert(d.request.identifier);
    std::set<std::string> pendingIDs;
    for (const auto& r : current) pendingIDs.insert(r.identifier);

    const Date start = now();
    const auto previous = readHistory(defaults_).value_or(std::map<std::string, double>{});
    auto plan = PlanningRules::schedule(messages, start, previous, pendingIDs, deliveredIDs);
    if (!plan.stale.empty()) center_.removePendingRequests({plan.stale.begin(), plan.stale.end()});

    const auto zone = dates::deviceTimeZone();
    int count = 0;
    bool failed = false;
    for (const auto& m : plan.upcoming) {
        // The clock is read again because a message can fall due while the pass runs.
        if (!(m.fire > now())) continue;
        const auto components = triggerAt(m.fire, zone);
        const auto id = PlanningRules::identifier(m.target);
        auto same = std::find_if(current.begin(), current.end(), [&](const auto& r) { return r.identifier == id; });
        if (same != current.end() && same->trigger) {
            const auto* trigger = std::get_if<notes::CalendarTrigger>(&*same->trigger);
            const auto info = same->content.userInfo.find(std::string(PlanningRules::dayInfoKey));
            // A pending request with the same moment, texts and day key is kept instead of being
            // added again. It still counts as planned and stays in the history.
            if (trigger != nullptr && !trigger->repeats && trigger->dateComponents == components &&
                same->content.title == m.title && same->content.body == m.body &&
                info != same->content.userInfo.end() && info->second == m.target) {
                plan.history[id] = m.fire.unixTime();
                ++count;
                continue;
            }
        }
        notes::NotificationRequest request;
        request.identifier = id;
        request.content.title = m.title;
        request.content.body = m.body;
        request.content.sound = true;
        request.content.userInfo = {{std::string(PlanningRules::dayInfoKey), m.target}};
        request.trigger = notes::CalendarTrigger{components, false};
        try {
            center_.add(request);
            // Recorded only once add() has returned without throwing, so a refused reminder is
            // neither counted nor entered here.
            plan.history[id] = m.fire.unixTime();
            ++count;
        } catch (const std::exception&) {
            // No outdated text of that day may stay behind.
            if (pendingIDs.count(id) != 0) center_.removePendingRequests({id});
            failed = true;
        }
    }
    platform::defaults::Dictionary history;
    for (const auto& [id, fired] : plan.history) history.emplace(id, fired);
    store(scheduledKey, std::move(history));
    plannedCount_ = count;
    // A pass without failures also clears the message left by an earlier one.
    schedulingMessage_ = failed ? std::optional<std::string>(std::string(schedulingFailed)) : std::nullopt;
}

}  // namespace brindlery::planning
