#pragma once
// The one weather store of the program: the place of the forecasts, its daily forecasts, whether a
// refresh or a location request runs, and one French status line.
//
// It lives on the main queue and takes no locks. A refresh is single-flight by request identifier:
// a change of place or a location request replaces or clears the identifier, and a late answer
// whose identifier is no longer current changes nothing. The last successful forecasts survive a
// restart as a snapshot in the user defaults.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/library.hpp"
#include "platform/dates/date.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/location/location.hpp"
#include "platform/runtime/runtime.hpp"
#include "ui/observable.hpp"
#include "weather/open_meteo.hpp"
#include "weather/place.hpp"

namespace brindlery::weather {

namespace weather_text {
inline constexpr std::string_view oldCache = "Prévisions enregistrées il y a plus de 6 h.";
inline constexpr std::string_view someDaysMissing = "Certaines journées ne sont pas disponibles.";
inline constexpr std::string_view refreshFailedSince = "Actualisation impossible. Prévisions du ";
inline constexpr std::string_view unavailable = "Météo indisponible. Réessaie quand la connexion sera rétablie.";
inline constexpr std::string_view locationDenied =
    "Localisation désactivée. Choisis une ville ou autorise la localisation dans Réglages.";
inline constexpr std::string_view positionUnavailable = "Position indisponible. Choisis une ville.";
inline constexpr std::string_view myPosition = "Ma position";
}  // namespace weather_text

// The cached state, as stored under WeatherService::snapshotKey.
struct Snapshot {
    Place place;
    std::optional<platform::dates::Date> updatedAt;
    Days days;

    bool operator==(const Snapshot&) const = default;

    // Compact JSON; `days` keyed by the decimal text of each day key. Throws platform::json's
    // encoding error for a non-finite number.
    std::string encode() const;
    // nullopt for anything that is not a whole, well-formed snapshot.
    static std::optional<Snapshot> decode(std::string_view bytes);
};

class WeatherService final : public ui::Observable, private platform::location::LocationDelegate {
public:
    static constexpr std::string_view snapshotKey = "brindlery.weather.v1";
    // Settings: the base addresses of the two services (texts), Open-Meteo's own by default.
    static constexpr std::string_view forecastURLKey = "brindlery.weather.forecastURL";
    static constexpr std::string_view searchURLKey = "brindlery.weather.searchURL";

    static constexpr double usableSeconds = 604800;  // forecasts older than 7 days are not used
    static constexpr double noteSeconds = 21600;     // a restored cache older than 6 h gets a note
    static constexpr double fixSeconds = 600;        // the oldest position accepted

    static Place defaultPlace() { return {"Genève", 46.2044, 6.1432}; }

    // The client's settings as the defaults hold them.
    static OpenMeteo::Settings clientSettings(const platform::defaults::UserDefaults& defaults);

    using ForecastSource = std::function<platform::runtime::Task<Days>(Place)>;

    // Loads the snapshot; does not refresh. `forecasts` is normally OpenMeteo::forecast.
    WeatherService(platform::runtime::Runtime& rt, platform::defaults::UserDefaults& defaults, ForecastSource forecasts,
                   platform::location::LocationManagerFactory locators);
    ~WeatherService() override;

    // Published: every change notifies the subscribers.
    const Place& place() const { return place_.get(); }
    bool busy() const { return busy_.get(); }
    const std::optional<std::string>& message() const { return message_.get(); }
    const std::optional<platform::dates::Date>& updatedAt() const { return updatedAt_.get(); }

    const Days& days() const { return days_; }

    // The cached forecast of the device-zone day holding `date`; none once the last successful
    // refresh is more than 7 days old (or lies in the future).
    std::optional<model::Forecast> forecast(platform::dates::Date date) const;

    // Fetches seven days for `place`, unless a refresh or a location request runs. Never throws.
    platform::runtime::Task<void> refresh();
    // Makes `place` the place (clearing the forecasts when it differs) and refreshes.
    platform::runtime::Task<void> choose(Place place);
    // Takes the device position once as the place "Ma position".
    void locate();

private:
    void locationManagerDidChangeAuthorization(platform::location::LocationManager& manager) override;
    void locationManagerDidUpdateLocations(platform::location::LocationManager& manager,
                                           const std::vector<platform::location::Location>& locations) override;
    void locationManagerDidFail(platform::location::LocationManager& manager,
                                const platform::location::LocationError& error) override;

    void save();
    void endLocation(std::optional<std::string> text);

    platform::runtime::Runtime& rt_;
    platform::defaults::UserDefaults& defaults_;
    ForecastSource forecasts_;
    platform::location::LocationManagerFactory locators_;

    ui::Published<Place> place_;
    ui::Published<bool> busy_;
    ui::Published<std::optional<std::string>> message_;
    ui::Published<std::optional<platform::dates::Date>> updatedAt_;
    Days days_;
    std::optional<std::string> requestID_;
    std::unique_ptr<platform::location::LocationManager> locator_;
    bool locating_ = false;
    // Tells one location request from the next, even when a new manager reuses an old address.
    std::uint64_t locatorGeneration_ = 0;
    // The change of place that follows an accepted fix.
    platform::runtime::Task<void> chosen_;

    // Held weakly by work that may finish after the service is gone.
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace brindlery::weather
