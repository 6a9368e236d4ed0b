#pragma once
// The weather sheet of one day: its forecast, the manual conditions that replace it, and the place
// of every forecast (a city found by name, the device position once, or the default city).
//
// The sheet never touches the library: the day's manual conditions come as a binding its presenter
// backs with the library. The place search waits for a pause in typing, and an answer that comes
// back after the text changed is dropped.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/library.hpp"
#include "platform/dates/date.hpp"
#include "platform/runtime/runtime.hpp"
#include "ui/view.hpp"
#include "weather/manual_conditions.hpp"
#include "weather/place.hpp"
#include "weather/weather_service.hpp"

namespace brindlery::weather {

namespace panel_text {
inline constexpr std::string_view noCity = "Aucune ville trouvée. Essaie une autre orthographe.";
inline constexpr std::string_view searchFailed = "Recherche indisponible. Vérifie ta connexion et réessaie.";
}  // namespace panel_text

// The system icons of the sheet and of the sky classes, made known to the renderers.
void registerWeatherSymbols();

class WeatherPanel : public ui::View {
public:
    using Sky = weather::Sky;
    using ManualConditions = weather::ManualConditions;
    // The place search of the forecast client (OpenMeteo::search).
    using Search = std::function<platform::runtime::Task<std::vector<Place>>(std::string)>;

    static constexpr std::string_view forecastHome = "https://open-meteo.com/";
    static constexpr std::string_view licenceDeed = "https://creativecommons.org/licenses/by/4.0/deed.fr";
    static constexpr std::string_view geoNamesSite = "https://www.geonames.org/";
    static constexpr std::string_view geocodingDocs = "https://open-meteo.com/en/docs/geocoding-api";

    WeatherPanel(WeatherService& weather, platform::runtime::Runtime& rt, Search search, platform::dates::Date date,
                 ui::Binding<std::optional<model::Forecast>> manual);

    ui::Node body(ui::Context& ctx) override;

    // The debounced search for a trimmed text.
    platform::runtime::Task<void> search(std::string text);
    void choose(Place place);
    // A search result's name with a trailing two-letter country code written as the country's
    // French name.
    static std::string locationLabel(const Place& place);
    // "mardi 10 juin" in fr_CH.
    std::string day() const;

    std::string query;
    std::vector<Place> matches;
    std::optional<std::string> searchNote;
    bool searching = false;
    bool typing = false;
    // The manual conditions form, while it is pushed.
    std::unique_ptr<ManualConditions> form;
    bool editing = false;

private:
    ui::Node details(const model::Forecast& f) const;
    ui::Node forecastCard(const std::optional<model::Forecast>& manual);
    ui::Node cityPicker();

    WeatherService& weather_;
    platform::runtime::Runtime& rt_;
    Search search_;
    platform::dates::Date date_;
    ui::Binding<std::optional<model::Forecast>> manual_;
};

}  // namespace brindlery::weather
