/*
 * Builds the weather sheet for one date out of state kept in two places: the shared weather
 * service, and the panel's own fields for the search and the manual form. body() reads both on
 * each pass and lays out either the pushed form or the main page. Typing changes the query, whose
 * trimmed text keys the search task; that task fills the matches, and tapping one hands the place
 * to the service. Manual conditions travel through the binding alone, so the service's forecasts
 * stay as they are when a manual set replaces them.
 */
#include "weather/weather_panel.hpp"

#include <chrono>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "design/palette.hpp"
#include "platform/dates/format.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/text/text.hpp"
#include "ui/symbols.hpp"

namespace brindlery::weather {

namespace {

namespace rt = platform::runtime;
using design::Palette;
using namespace std::chrono_literals;

// Used both to cut a place name and to join it again in locationLabel. The dot takes two bytes in
// UTF-8, so size() is 4, which is the byte count remove_prefix needs.
constexpr std::string_view separator = " · ";

// An image carries no words, so the spoken label is a required argument here.
ui::Node iconButton(std::string icon, std::string label, std::function<void()> action) {
    return ui::Button(ui::SystemImage(std::move(icon)), std::move(action)).accessibilityLabel(std::move(label));
}

}  // namespace

// The constructor calls this, so the names are registered before body() can be asked for a view.
void registerWeatherSymbols() {
    for (const char* name : {"arrow.clockwise", "exclamationmark.triangle", "chevron.right", "chevron.left", "location",
                             "house", "drop", "wind"}) {
        ui::registerSymbol(name);
    }
    // The sky icons come from the same icon() that details() draws with, so a new entry in
    // skyCases is registered without touching the list above.
    for (Sky s : skyCases) ui::registerSymbol(std::string(icon(s)));
}

// The service and the runtime are kept as references and must outlive the panel.
WeatherPanel::WeatherPanel(WeatherService& weather, rt::Runtime& runtime, Search search, platform::dates::Date date,
                           ui::Binding<std::optional<model::Forecast>> manual)
    : weather_(weather), rt_(runtime), search_(std::move(search)), date_(date), manual_(std::move(manual)) {
    registerWeatherSymbols();
}

// Uses the device time zone, as WeatherService::forecast does for its day key, so the heading and
// the figures speak of the same calendar day.
std::string WeatherPanel::day() const {
    return platform::dates::formatSkeleton(date_, "EEEEdMMMM", platform::dates::deviceTimeZone());
}

// Splits the name at the separators, rewrites the last part if it is a country code, and joins the
// parts again. "Lausanne · Vaud · CH" gives three parts, "CH" becomes "Suisse", and the result is
// "Lausanne · Vaud · Suisse".
std::string WeatherPanel::locationLabel(const Place& place) {
    std::vector<std::string> parts;
    std::string_view rest = place.name;
    for (;;) {
        const std::size_t at = rest.find(separator);
        // The part is stored before the end test, so the text after the last separator is kept. An
        // empty name still yields one empty part, which makes parts.back() below valid.
        parts.emplace_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + separator.size());
    }
    std::string& last = parts.back();
    // At least two parts are required, so a town whose whole name has two letters, such as "Eu",
    // is not taken for a country code.
    if (parts.size() >= 2 && platform::text::graphemeCount(last) == 2) {
        // A locale with an empty language and only a region is enough for ICU to name the country.
        const icu::Locale region("", last.c_str());
        icu::UnicodeString name;
        region.getDisplayCountry(icu::Locale("fr", "CH"), name);
        std::string text;
        name.toUTF8String(text);
        // ICU answers an unknown code with the code itself.
        if (!text.empty() && text != last && !region.isBogus()) last = text;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// Expects text already trimmed: the staleness test compares it with the trimmed query, so "Bern "
// with its space would never match and its answer would be dropped. Old matches and the old note
// go first, whatever the new text is.
rt::Task<void> WeatherPanel::search(std::string text) {
    matches.clear();
    searchNote.reset();
    // A single character is too short to search: "B" ends here with an empty list, "Be" goes on.
    // Characters are counted as graphemes, so an accented letter counts once however it is
    // encoded.
    searching = platform::text::graphemeCount(text) > 1;
    if (!searching) co_return;
    try {
        // The pause before the request: a search cancelled within these 400 ms never reaches the
        // service.
        co_await rt_.sleep(400ms);
    } catch (const rt::Cancelled&) {
        // Leaves searching as it is. The next search sets the flag itself when it starts, so
        // clearing it here could switch off the indicator of a newer one.
        co_return;
    }
    // A late answer, for a text no longer in the field, changes nothing.
    auto stale = [this, &text] { return rt::isCancelled() || platform::text::trimmed(query) != text; };
    std::vector<Place> answer;
    try {
        answer = co_await search_(text);
    } catch (const rt::Cancelled&) {
        co_return;
    } catch (...) {
        // A failure is checked for staleness like an answer, so an old request cannot put its
        // error under a newer text.
        if (stale()) co_return;
        searchNote = std::string(panel_text::searchFailed);
        searching = false;
        matches.clear();
        co_return;
    }
    if (stale()) co_return;
    matches = std::move(answer);
    // Tells an empty answer from a failed request, which has its own note above.
    if (matches.empty()) searchNote = std::string(panel_text::noCity);
    searching = false;
}

// Emptying the query makes an answer still on its way stale. It also changes the key of the task
// in body(), and search("") then clears the matches.
void WeatherPanel::choose(Place place) {
    typing = false;
    query.clear();
    (void)weather_.choose(std::move(place));
}

// Draws both the fetched forecast and the manual conditions, so a change here shows in both cards.
ui::Node WeatherPanel::details(const model::Forecast& f) const {
    const Sky sky = skyOf(f.code);
    // Rounded once and used twice, so the spoken range cannot differ from the one on screen.
    const std::string low = roundedText(f.low), high = roundedText(f.high);
    std::vector<ui::Node> rows;
    rows.push_back(ui::Label(std::string(label(sky)), std::string(icon(sky))).foreground(Palette::forest()));
    rows.push_back(ui::Text(low + " à " + high + " °C")
                       .font(ui::Font::largeTitle)
                       .accessibilityLabel("Ressenti de " + low + " à " + high + " degrés"));
    ui::Font digits = ui::Font::subheadline;
    // Digits of equal width keep the rain and wind figures from shifting when a value changes.
    digits.monospacedDigits = true;
    rows.push_back(ui::HStack({ui::Label(fmt::format("Pluie {} %", f.rain), "drop"),
                               ui::Label("Vent " + roundedText(f.wind) + " km/h", "wind")})
                       .spacing(16)
                       .font(digits));
    return ui::VStack(std::move(rows)).alignment(ui::Alignment::leading).spacing(10);
}

// The manual conditions affect the title alone: the figures remain those of the service, marked as
// not applied.
ui::Node WeatherPanel::forecastCard(const std::optional<model::Forecast>& manual) {
    // Returned by value and empty when the cache is too old or lacks this day, so the card can
    // have no figures even though the service holds other days.
    const auto forecast = weather_.forecast(date_);
    // The progress view takes the place of the refresh button, so no refresh can be started from
    // here while the service is busy.
    ui::Node status = weather_.busy()
                          ? ui::ProgressView().accessibilityLabel("Actualisation en cours")
                          : iconButton("arrow.clockwise", "Actualiser la météo", [this] { (void)weather_.refresh(); })
                                .frame(40, 40);
    std::vector<ui::Node> rows;
    rows.push_back(ui::HStack({ui::Text(manual ? "Prévisions non appliquées" : "Prévisions").font(ui::Font::title3),
                               ui::Spacer(), std::move(status)}));
    if (forecast) {
        rows.push_back(ui::VStack({details(*forecast),
                                   ui::Text("De 7 h à 20 h, heure locale. Températures ressenties, risque maximal de "
                                            "précipitations et vent maximal.")
                                       .font(ui::Font::footnote)
                                       .foreground(Palette::muted())})
                           .alignment(ui::Alignment::leading)
                           .spacing(10));
    } else {
        rows.push_back(ui::Text(weather_.busy() ? "Recherche des prévisions…" : "Aucune prévision complète pour ce jour.")
                           .font(ui::Font::subheadline));
    }
    const auto& message = weather_.message();
    // The label is built even when it is hidden, hence value_or instead of a plain dereference of
    // an empty message.
    rows.push_back(ui::When(message.has_value(),
                            ui::Label(message.value_or(""), "exclamationmark.triangle").font(ui::Font::footnote)));
    rows.push_back(ui::Divider());
    std::vector<ui::Node> footer;
    const auto& updated = weather_.updatedAt();
    // The date appears only beside figures it applies to. The inner test on updated is still
    // needed, because the text argument is evaluated before When decides.
    footer.push_back(ui::When(updated && forecast,
                              ui::Text("Dernière mise à jour le " +
                                       (updated ? platform::dates::formatSkeleton(*updated, "dMMMjmm",
                                                                                  platform::dates::deviceTimeZone())
                                                : std::string()))));
    footer.push_back(ui::HStack({ui::Text("Prévisions adaptées de "), ui::Link("Open-Meteo", std::string(forecastHome)),
                                 ui::Text(" · "), ui::Link("CC BY 4.0", std::string(licenceDeed))})
                         .spacing(0));
    rows.push_back(ui::VStack(std::move(footer)).alignment(ui::Alignment::leading).spacing(5).font(ui::Font::caption));
    return ui::VStack(std::move(rows))
        .alignment(ui::Alignment::leading)
        .spacing(14)
        .padding(18)
        .background(Palette::surface(), ui::Shape{ui::ShapeKind::roundedRectangle, 20, true});
}

// Offers three ways to change the place: a search result, the device position, or the default
// city. Each of them empties the query, so the result list does not linger after the choice.
ui::Node WeatherPanel::cityPicker() {
    std::vector<ui::Node> row{ui::SystemImage("magnifyingglass"),
                              ui::TextField("Rechercher une ville", ui::Binding<std::string>::to(query))
                                  .onSubmit([this] { typing = false; })
                                  .id("weather.search")};
    row.push_back(ui::When(searching, ui::ProgressView()));
    // Only the query is cleared here; the search task that follows the empty text removes matches
    // and note.
    row.push_back(ui::When(!query.empty(), iconButton("xmark.circle.fill", "Effacer la recherche", [this] { query.clear(); })));
    // One frame for all result rows: full width and at least 44 high, so that the row can be
    // tapped beside a short name too. The row builder captures it by value and does not depend on
    // this local.
    ui::Frame fill;
    fill.maxWidth = ui::infinity;
    fill.minHeight = 44;
    fill.alignment = ui::Alignment::leading;
    std::vector<ui::Node> rows{
        ui::Text("Lieu des prévisions").font(ui::Font::title2),
        ui::HStack(std::move(row)).padding(14).background(Palette::surface(),
                                                          ui::Shape{ui::ShapeKind::roundedRectangle, 14, true}),
        ui::When(searchNote.has_value(), ui::Text(searchNote.value_or("")).font(ui::Font::footnote)),
        ui::ForEach(matches, [](const Place& p) { return p.id(); },
                    [this, fill](const Place& p) {
                        // The button action captures its own copy of the place, since p refers to
                        // an element of matches and a later search replaces that list.
                        return ui::Button(ui::VStack({ui::Text(locationLabel(p)), ui::Divider()})
                                              .alignment(ui::Alignment::leading)
                                              .spacing(6)
                                              .frame(fill),
                                          [this, p] { choose(p); });
                    }),
        ui::Button(ui::Label("Utiliser ma position une fois", "location"),
                   [this] {
                       // Cleared before locating, so a city answer arriving later finds its text
                       // gone and is dropped.
                       typing = false;
                       query.clear();
                       weather_.locate();
                   })
            .disabled(weather_.busy()),
        ui::Button(ui::Label("Revenir à Genève", "house"), [this] { choose(WeatherService::defaultPlace()); }),
        ui::Text("Le lieu s’applique à tous les jours. La position est arrondie avant l’envoi à Open-Meteo et reste "
                 "mémorisée jusqu’au changement de lieu.")
            .font(ui::Font::footnote)
            .foreground(Palette::muted()),
        ui::HStack({ui::Text("Villes fournies par "), ui::Link("GeoNames", std::string(geoNamesSite)), ui::Text(" via "),
                    ui::Link("Open-Meteo", std::string(geocodingDocs)), ui::Text(".")})
            .spacing(0)
            .font(ui::Font::caption),
    };
    return ui::VStack(std::move(rows)).alignment(ui::Alignment::leading).spacing(14);
}

// Runs again for each change it observes, so it must only describe the view; the state changes sit
// in the button actions and in the search task.
ui::Node WeatherPanel::body(ui::Context& ctx) {
    // Subscribes to the service's published values; place, busy state, message and update time all
    // reach the page this way.
    ctx.observe(weather_);
    // Read once, so the manual card, the forecast title and the form button agree within one pass.
    const auto manual = manual_.get();
    auto dismiss = ctx.env().dismiss;
    ui::Node stack;
    // Both are needed: form stays allocated after editing goes back to false, and Embed needs an
    // object to refer to.
    if (editing && form) {
        // Inside the form, dismiss is replaced so that it returns to this page. With the inherited
        // one, finishing the form would close the whole sheet.
        stack = ui::NavigationStack(ui::Embed(*form).environment([this](ui::Environment& e) {
                    e.dismiss = [this] { editing = false; };
                }))
                    .navigationTitle(std::string(ManualConditions::title))
                    .toolbar(ui::ToolbarPlacement::cancellation,
                             ui::Button(ui::Label("Météo", "chevron.left"), [this] { editing = false; }).id("navigation.back"));
    } else {
        std::vector<ui::Node> blocks;
        blocks.push_back(ui::VStack({ui::Text(weather_.place().name).font(ui::Font::largeTitle),
                                     ui::Text(day()).foreground(Palette::forest())})
                             .alignment(ui::Alignment::leading)
                             .spacing(6));
        // As with the message label, the content is built even when hidden, so details() is called
        // only if there are manual conditions.
        blocks.push_back(ui::When(
            manual.has_value(),
            ui::VStack({ui::Label("Conditions manuelles pour cette date", "slider.horizontal.3")
                            .font(ui::Font::subheadline.weighted(ui::Weight::medium)),
                        manual ? details(*manual) : ui::Node{},
                        ui::Button("Revenir à la météo automatique", [this] { manual_.set(std::nullopt); })})
                .alignment(ui::Alignment::leading)
                .spacing(14)
                .padding(18)
                .background(Palette::haze(), ui::Shape{ui::ShapeKind::roundedRectangle, 20, true})
                .id("weather.manual")));
        blocks.push_back(forecastCard(manual));
        ui::Frame fill;
        fill.maxWidth = ui::infinity;
        blocks.push_back(
            ui::Button(ui::HStack({ui::Label(manual ? "Modifier les conditions" : "Régler la météo pour ce jour",
                                             "slider.horizontal.3"),
                                   ui::Spacer(),
                                   ui::SystemImage("chevron.right").font(ui::Font::caption.weighted(ui::Weight::bold))})
                           .frame(fill),
                       [this, manual] {
                           // Each opening creates a new form, so unsaved edits of an earlier one
                           // are gone. It starts from the manual conditions if set, else from the
                           // fetched forecast, else from nothing.
                           form = std::make_unique<ManualConditions>(day(), manual ? manual : weather_.forecast(date_),
                                                                     [this](model::Forecast f) { manual_.set(f); });
                           // Set after form is assigned, because body() takes the form branch only
                           // when both hold.
                           editing = true;
                       })
                .id("weather.manualForm"));
        blocks.push_back(ui::Divider());
        blocks.push_back(cityPicker());
        stack = ui::NavigationStack(ui::ScrollView(ui::VStack(std::move(blocks))
                                                       .alignment(ui::Alignment::leading)
                                                       .spacing(24)
                                                       .padding(ui::EdgeInsets{0, 20, 30, 20})
                                                       .foreground(Palette::ink()))
                                        .background(Palette::paper()))
                    .navigationTitle("Météo");
        stack.toolbar(ui::ToolbarPlacement::confirmation, ui::Button("Fermer", [dismiss] {
                          if (dismiss) dismiss();
                      }));
    }
    stack.tint(Palette::forest());
    // The key is the trimmed text, so adding a space after "Bern" does not start a new search. The
    // task is attached outside both branches and therefore stays in place while the form is shown.
    const std::string trimmed = platform::text::trimmed(query);
    return ui::Group({std::move(stack)}).task(trimmed, ui::runtimeTask([this, trimmed] { return search(trimmed); }));
}

}  // namespace brindlery::weather
