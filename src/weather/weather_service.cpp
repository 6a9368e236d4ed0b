/*
 * Keeps the chosen place and its daily forecasts, and restores them from the user defaults at
 * start-up. Refreshing, choosing a place and locating the device share one state: requestID_ marks
 * the current refresh, locator_ the current location request, and busy_ follows from them.
 * Asynchronous work compares its own identifier or generation with the current one before it
 * changes anything, so overtaken work ends without effect. An accepted position goes through
 * choose(), as a city does, and choose() ends in refresh().
 */
#include "weather/weather_service.hpp"

#include <charconv>
#include <cmath>
#include <exception>

#include "platform/crypto/random.hpp"
#include "platform/dates/format.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/json/json.hpp"

namespace brindlery::weather {

namespace json = platform::json;
namespace dates = platform::dates;
namespace location = platform::location;
using platform::runtime::Task;

namespace {

// Accepts a key only if the whole text is a number in range: "12a" stops before the end, an empty
// text has no digits, and too large a value sets ec.
std::optional<DayKey> dayKeyFromText(std::string_view text) {
    DayKey key = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, key);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return key;
}

// The device position is only ever used rounded to 1/50 of a degree (about 2 km).
double roundedPosition(double degrees) { return std::round(degrees * 50) / 50; }

}  // namespace

// ---- Snapshot ---------------------------------------------------------------------------------

std::string Snapshot::encode() const {
    json::Value value = json::Value::object();
    value["place"] = toJson(place);
    // Left out when unset, which decode reads back as a place without usable forecasts.
    if (updatedAt) value["updatedAt"] = updatedAt->seconds;
    json::Value daysValue = json::Value::object();
    for (const auto& [key, forecast] : days) daysValue[std::to_string(key)] = model::toJson(forecast);
    value["days"] = std::move(daysValue);
    return json::write(value);
}

// All or nothing: one bad day key or forecast discards the whole snapshot, so a half-read cache
// never reaches the service.
std::optional<Snapshot> Snapshot::decode(std::string_view bytes) {
    try {
        const json::Value value = json::parse(bytes);
        const json::Reader r(value);
        Snapshot out;
        out.place = r.required("place", placeFrom);
        if (auto seconds = r.optional<double>("updatedAt")) out.updatedAt = dates::Date{*seconds};
        const json::Path daysPath = r.path().key("days");
        const json::Value& daysValue = value.at("days");
        if (!daysValue.is_object()) return std::nullopt;
        for (const auto& [text, forecast] : daysValue.items()) {
            const auto key = dayKeyFromText(text);
            if (!key) return std::nullopt;
            out.days[*key] = model::forecastFromJson(forecast, daysPath.key(text));
        }
        return out;
    } catch (const std::exception&) {
        // json errors, a missing "days" (at() throws): all mean no usable cache
        return std::nullopt;
    }
}

// ---- Service ----------------------------------------------------------------------------------

OpenMeteo::Settings WeatherService::clientSettings(const platform::defaults::UserDefaults& defaults) {
    OpenMeteo::Settings settings;
    // The defaults-constructed settings supply the fallback, so each address can be overridden on
    // its own.
    settings.forecastURL = defaults.get<std::string>(forecastURLKey).valueOr(settings.forecastURL);
    settings.searchURL = defaults.get<std::string>(searchURLKey).valueOr(settings.searchURL);
    return settings;
}

WeatherService::WeatherService(platform::runtime::Runtime& rt, platform::defaults::UserDefaults& defaults,
                               ForecastSource forecasts, location::LocationManagerFactory locators)
    : rt_(rt),
      defaults_(defaults),
      forecasts_(std::move(forecasts)),
      locators_(std::move(locators)),
      place_(this, defaultPlace()),
      busy_(this, false),
      message_(this),
      updatedAt_(this) {
    // Restores in stages: the place is kept whatever the age of the forecasts, the days only if
    // they are at most 7 days old and not dated in the future. An age of 25,000 s passes but
    // exceeds 21,600 s, so the old-cache note is shown.
    std::optional<Snapshot> snapshot;
    if (auto stored = defaults_.get<Bytes>(snapshotKey); stored.value) snapshot = Snapshot::decode(textOf(*stored.value));
    if (!snapshot) return;
    place_ = snapshot->place;
    if (!snapshot->updatedAt) return;
    const double age = dates::Date::now().since(*snapshot->updatedAt);
    if (!(age >= 0 && age <= usableSeconds)) return;
    days_ = std::move(snapshot->days);
    updatedAt_ = snapshot->updatedAt;
    if (age > noteSeconds) message_ = std::string(weather_text::oldCache);
}

WeatherService::~WeatherService() {
    // Detached first, so the manager cannot call back into a service whose members are being
    // destroyed.
    if (locator_) locator_->setDelegate(nullptr);
}

// The age is checked on every call, since a service that runs for days can outlive the limit its
// cache met at start-up. A clock set back before the last refresh gives a negative age and also
// hides the forecasts.
std::optional<model::Forecast> WeatherService::forecast(dates::Date date) const {
    if (!updatedAt_.get()) return std::nullopt;
    const double age = dates::Date::now().since(*updatedAt_.get());
    if (age < 0 || age > usableSeconds) return std::nullopt;
    auto it = days_.find(dayKey(date, dates::deviceTimeZone()));
    if (it == days_.end()) return std::nullopt;
    return it->second;
}

void WeatherService::save() {
    try {
        Snapshot snapshot{place_.get(), updatedAt_.get(), days_};
        defaults_.set(snapshotKey, bytesOf(snapshot.encode()));
    } catch (const std::exception&) {
        // The previous snapshot stays; the next successful refresh writes again.
    }
}

// The identifier and busy_ are set before the first suspension, so a second call made during the
// fetch returns at once.
Task<void> WeatherService::refresh() {
    if (requestID_ || locator_) co_return;
    const std::string id = platform::crypto::makeUUID();
    requestID_ = id;
    busy_ = true;
    // Held in the coroutine frame, so it can still be asked after the service is gone.
    const std::weak_ptr<char> life = life_;
    const Place place = place_.get();

    std::optional<Days> fetched;
    bool failed = false;
    try {
        fetched = co_await forecasts_(place);
    } catch (...) {
        // Only noted here: no member may be touched until the check on life below has passed.
        failed = true;
    }
    if (life.expired()) co_return;

    if (fetched && requestID_ == id) {
        // The last key is the latest day. If it is before today, the old forecasts are kept and
        // the failure message is chosen below.
        const DayKey today = dayKey(dates::Date::now(), dates::deviceTimeZone());
        // Days that all lie before today are of no use: treat them as a failed refresh.
        if (fetched->empty() || fetched->rbegin()->first < today) {
            failed = true;
        } else {
            const bool partial = fetched->size() < 7;
            days_ = std::move(*fetched);
            updatedAt_ = dates::Date::now();
            if (partial) message_ = std::string(weather_text::someDaysMissing);
            else message_ = std::nullopt;
            save();
        }
    }
    // A cancelled refresh leaves the message alone, and an overtaken one must not report its
    // failure over the newer state.
    if (failed && requestID_ == id && !platform::runtime::isCancelled()) {
        // The dated message is used only if today's forecast can still be shown; otherwise the
        // text says that there is no weather.
        if (updatedAt_.get() && forecast(dates::Date::now())) {
            message_ = std::string(weather_text::refreshFailedSince) +
                       dates::formatSkeleton(*updatedAt_.get(), "dMMMjmm", dates::deviceTimeZone()) + ".";
        } else {
            message_ = std::string(weather_text::unavailable);
        }
    }
    // Only the current refresh clears the state. An overtaken one would otherwise switch off the
    // busy sign of its successor.
    if (requestID_ == id) {
        requestID_.reset();
        busy_ = false;
    }
}

Task<void> WeatherService::choose(Place place) {
    // Must come first: refresh() returns at once while locator_ is set.
    endLocation(std::nullopt);
    if (place != place_.get()) {
        requestID_.reset();  // a refresh still in flight is dropped
        days_.clear();
        updatedAt_ = std::nullopt;
        message_ = std::nullopt;
        place_ = std::move(place);
        // Saved before the fetch, so the new place survives a restart even if no forecast arrives.
        // Choosing the same place again skips this block and keeps its forecasts.
        save();
    }
    co_await refresh();
}

void WeatherService::locate() {
    if (locator_) return;
    requestID_.reset();  // a refresh still in flight is dropped
    busy_ = true;
    message_ = std::nullopt;
    std::unique_ptr<location::LocationManager> manager;
    try {
        if (locators_) manager = locators_();
    } catch (const std::exception&) {
        manager.reset();
    }
    if (!manager) {
        // With no identifier left, this also sets busy_ back to false.
        endLocation(std::string(weather_text::positionUnavailable));
        return;
    }
    manager->setDesiredAccuracy(location::accuracyThreeKilometers);
    manager->setDelegate(this);
    locator_ = std::move(manager);
    ++locatorGeneration_;
    // If the user has not decided yet, the answer comes later through the delegate. A settled
    // permission is passed to the same handler directly.
    if (locator_->authorizationStatus() == location::Authorization::notDetermined)
        locator_->requestWhenInUseAuthorization();
    else
        locationManagerDidChangeAuthorization(*locator_);
}

void WeatherService::locationManagerDidChangeAuthorization(location::LocationManager& manager) {
    // Reports from a manager that is no longer the current one are ignored, here and in the other
    // two callbacks.
    if (&manager != locator_.get()) return;
    switch (manager.authorizationStatus()) {
        case location::Authorization::authorizedAlways:
        case location::Authorization::authorizedWhenInUse:
            // Authorisation may be reported more than once; locating_ keeps it to one position
            // request per manager.
            if (locating_) return;
            locating_ = true;
            manager.requestLocation();
            return;
        case location::Authorization::denied:
        case location::Authorization::restricted:
            endLocation(std::string(weather_text::locationDenied));
            return;
        case location::Authorization::notDetermined: return;
    }
}

void WeatherService::locationManagerDidUpdateLocations(location::LocationManager& manager,
                                                       const std::vector<location::Location>& locations) {
    if (&manager != locator_.get()) return;
    // Judges the last position of the list. The absolute age refuses times too far ahead as well
    // as too old: 599 s passes, 600 s does not.
    const bool accepted = !locations.empty() && locations.back().horizontalAccuracy >= 0 &&
                          std::abs(dates::Date::now().since(locations.back().timestamp)) < fixSeconds &&
                          location::isValid(locations.back().coordinate);
    if (!accepted) {
        endLocation(std::string(weather_text::positionUnavailable));
        return;
    }
    const auto& c = locations.back().coordinate;
    // Latitude 46.2044 times 50 is 2310.22, rounded to 2310, giving 46.2; only such rounded values
    // enter the place that is saved and sent.
    Place mine{std::string(weather_text::myPosition), roundedPosition(c.latitude), roundedPosition(c.longitude)};
    // Chosen after this call has returned, and only if this very request is still the one running.
    rt_.post([this, life = std::weak_ptr<char>(life_), generation = locatorGeneration_, mine = std::move(mine)] {
        // life is tested first, because the other two tests read members. The generation differs
        // if another location request began in the meantime.
        if (life.expired() || !locator_ || generation != locatorGeneration_) return;
        chosen_ = choose(mine);
    });
}

void WeatherService::locationManagerDidFail(location::LocationManager& manager, const location::LocationError&) {
    if (&manager != locator_.get()) return;
    endLocation(std::string(weather_text::positionUnavailable));
}

// Also called when no location request runs. busy_ is derived from requestID_, so a refresh still
// in flight keeps its busy sign; the message is replaced even by nothing.
void WeatherService::endLocation(std::optional<std::string> text) {
    if (locator_) {
        locator_->setDelegate(nullptr);
        locator_.reset();
        locating_ = false;
    }
    busy_ = requestID_.has_value();
    message_ = std::move(text);
}

}  // namespace brindlery::weather
