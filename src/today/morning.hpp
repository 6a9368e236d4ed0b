#pragma once
// The Today screen, content of the "Tenue" tab: proposals for one day (today or one of the six
// after it), shown one look at a time.
//
// Inputs are set by the entry before each render; the state below is created with the view and
// kept as long as the tab's view lives: a change of day does not reset it, the proposal run does
// what a new day needs. Every derived value is computed when read and has no side effect.
// Everything runs on the main queue except the outfit engine, called on a background lane.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/explanation.hpp"
#include "engine/style_wish.hpp"
#include "model/dressing.hpp"
#include "model/library.hpp"
#include "model/validation.hpp"
#include "planning/planning_service.hpp"
#include "platform/observe/observable.hpp"
#include "platform/runtime/runtime.hpp"
#include "today/conditions.hpp"
#include "ui/binding.hpp"
#include "ui/view.hpp"
#include "weather/weather_panel.hpp"
#include "weather/weather_service.hpp"

namespace brindlery::today {

namespace today_text {
inline constexpr std::string_view loading = "Ta tenue prend forme";
inline constexpr std::string_view savedSame = "Ta sélection pour cette journée.";
inline constexpr std::string_view savedWeatherChanged =
    "La météo a changé depuis la sélection. Vérifie les couches ou passe à une nouvelle proposition.";
}  // namespace today_text

class Morning : public ui::View {
public:
    // What the outfit editor sheet opens with; a new identifier opens a new sheet.
    struct EditRequest {
        std::string id;
        std::vector<model::Garment> items;
        std::optional<std::string> focus;
        model::Occasion occasion = model::Occasion::office;
        std::optional<model::SavedFit> entry;  // the saved outfit being corrected

        bool operator==(const EditRequest&) const = default;
    };

    // Views of the entry's design kit the screen shows but cannot build itself: the loading view,
    // the signature of the welcome, the backup button (while the library may still be restored)
    // and the trash undo banner. An empty one draws a plain stand-in or nothing.
    struct Kit {
        std::function<ui::Node(const std::string& title)> loading;
        std::function<ui::Node()> signature;
        std::function<ui::Node(const model::LibraryData&)> archive;
        std::function<ui::Node()> undoBanner;
    };

    // The sheets of other subsystems the screen presents, given by the entry. An empty one leaves
    // its sheet without content.
    struct Sheets {
        // FittingRoom(looks:index:occasion:date:forecast:), full screen.
        std::function<ui::Node(const std::vector<model::Look>& looks, ui::Binding<int> index, model::Occasion occasion,
                               model::Date date, std::optional<model::Forecast> forecast)>
            fittingRoom;
        // Routine(): the weekly routine settings.
        std::function<ui::Node()> routine;
        // AmisView(initial:): the circle composer on one outfit.
        std::function<ui::Node(const model::SavedFit& initial)> circleShare;
        // Compagnon(looks:occasion:forecast:select:), with the context of the first complete looks.
        std::function<ui::Node(const std::vector<model::Look>& looks, model::Occasion occasion,
                               const model::Forecast& forecast, const std::map<std::string, std::string>& context,
                               std::function<void(int)> select)>
            companion;
        // Detail(id:pinned:replace:action:): the garment sheet.
        std::function<ui::Node(const std::string& id, bool pinned, std::function<void(const model::Garment&)> replace,
                               std::function<void(const model::Garment&)> action)>
            detail;
        // The place search of the weather sheet; none finds nothing.
        weather::WeatherPanel::Search weatherSearch;
    };

    // The size the screen is laid out for, in points.
    struct Viewport {
        double width = 390, height = 844;
    };

    static constexpr int proposalLimit = 8;
    static constexpr auto freshWait = std::chrono::milliseconds(1350);

    Morning(platform::runtime::Runtime& rt, planning::PlanningService& planning);
    ~Morning() override;

    // ---- inputs, set by the entry
    model::Date day{};    // shifted(today, offset)
    model::Date today{};  // start of today
    ui::Binding<int> offset;
    ui::Binding<std::set<std::string>> pins;
    std::function<void()> startDressing;
    Kit kit;
    Viewport viewport;
    Sheets sheets;

    // ---- state
    bool showMood = false;
    bool showAssistant = false;
    std::optional<model::SavedFit> shareFit;
    bool expanded = false;
    int generation = 0;
    std::optional<model::Date> newRequest;
    std::vector<model::Look> suggestions;
    int index = 0;
    std::optional<model::Garment> active;
    bool showWeather = false;
    bool showMirror = false;
    std::optional<EditRequest> editor;
    std::optional<EditRequest> pendingSwap;
    bool showRoutine = false;
    bool busy = false;
    bool confirming = false;
    std::optional<model::Validation> review;
    std::optional<Conditions> lastConditions;

    ui::Node body(ui::Context& ctx) override;

    // ---- derived values (valid once the screen has rendered: they read its stores)
    model::Dressing& db() const;
    weather::WeatherService& meteo() const;
    planning::PlanningService& planning() const { return planning_; }
    std::string dayKey() const;
    engine::StyleWish wish() const;
    std::optional<model::Forecast> manual() const;
    // The manual conditions of the day, else the weather service's forecast.
    std::optional<model::Forecast> dayForecast() const;
    model::Occasion occasion() const;
    Conditions conditions() const;
    std::optional<model::Look> chosen() const;
    std::optional<model::SavedFit> shownRecord() const;
    engine::StyleExplanation explain(const model::Look& look, const model::Forecast& forecast) const;
    // Look identifier → summary of the first three complete looks, for the style companion.
    std::map<std::string, std::string> context(const model::Forecast& forecast) const;
    // "Aujourd’hui", "Demain", then the capitalised weekday, counted from `today`.
    std::string dayTitle(int offset) const;

    // The height of the look area in a window of `width` × `height` points.
    static double lookHeight(double width, double height);

    // ---- building blocks of the body
    ui::Node headline();
    std::vector<ui::Node> daySelector();
    ui::Node weather();
    ui::Node occasionMenu();
    // The items of the look options menu, in order.
    std::vector<ui::Node> options();
    ui::Node outfit(const model::Look& look);
    ui::Node actions(const model::Look& look, const model::Forecast& forecast);
    ui::Node placeholder();
    ui::Node welcome();

    // ---- wearing, planning and the sheets (morning_sheets.cpp)
    // Wears the look today, or plans it for a later day; today, pieces to review open the
    // validation panel first and nothing is saved yet.
    void record(const model::Look& look, const model::Forecast& forecast);
    // Puts the edited pieces in place of the shown proposal, with fresh warnings.
    void applyDraft(const std::vector<model::Garment>& items);
    void submitWish(const std::string& text);
    void submitReview(const model::Validation& validation, const std::vector<model::Garment>& corrections);
    void saveEdit(const EditRequest& request, const std::vector<model::Garment>& items, model::Occasion style);
    // The garment sheet's pin button and its "Remplacer cette pièce".
    void togglePin(const model::Garment& garment);
    void replacePiece(const model::Garment& garment);
    // Hangs the sheets, the cover and the dialog of the screen on its body.
    ui::Node presentations(ui::Node body);

    // ---- look actions and options (morning_actions.cpp)
    // Items 1 to 5 of the options menu: explanation, fitting room, favourite, sharing, divider.
    std::vector<ui::Node> lookItems();
    // "Comparer avec mon styliste".
    ui::Node advisorItem();
    // Whether a favourite holds exactly the look's pieces.
    bool isFavourite(const model::Look& look) const;
    void keepFavourite(const model::Look& look);
    // Moves `step` proposals on, wrapping around; nothing with fewer than two.
    void next(int step);
    // The end of a drag over the look, by its translation.
    void swipe(double width, double height);
    static ui::Node quickAction(const std::string& title, const std::string& icon);
    ui::Node actionRow(const model::Look& look, const model::Forecast& forecast);
    // The explanation panel "Pourquoi cette tenue ?".
    ui::Node details(const model::Look& look, const model::Forecast& forecast);

    // The proposal run for the snapshot of this moment (started by the task keyed by `conditions`).
    platform::runtime::Task<void> propose(std::weak_ptr<char> life);

private:
    // The day's saved outfit, when it may be shown first: every piece still a wearable garment of
    // the wardrobe (neither deleted nor in the trash).
    std::optional<model::Look> savedLook(const Conditions& current) const;
    void changed();

    platform::runtime::Runtime& rt_;
    planning::PlanningService& planning_;
    model::Dressing* db_ = nullptr;
    weather::WeatherService* meteo_ = nullptr;
    ui::Window* window_ = nullptr;
    bool reduce_ = false;
    // The day's saved outfit last celebrated with a success haptic.
    std::string celebrated_;
    platform::observe::Token dbWatch_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace brindlery::today
