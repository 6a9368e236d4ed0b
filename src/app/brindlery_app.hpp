#pragma once
// The application entry: the root view of the one window. It holds the selection state of the five
// tabs and of the day, hands the long-lived stores to every screen, runs the start-up work, reacts
// to the scene becoming active or going to the background and to the change of calendar day,
// routes incoming links, opens the day of a tapped evening reminder, shows the wardrobe store's
// failure text in an alert and overlays the restore banner.
//
// Everything here runs on the main queue.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/neighbours.hpp"
#include "app/open_plan.hpp"
#include "app/restore_receipt.hpp"
#include "model/dressing.hpp"
#include "platform/dates/date.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/observe/observable.hpp"
#include "platform/runtime/runtime.hpp"
#include "ui/view.hpp"
#include "ui/window.hpp"
#include "weather/weather_panel.hpp"
#include "weather/weather_service.hpp"

namespace brindlery::planning {
class PlanningService;
}

namespace brindlery::app {

// Settings the entry reads or writes.
inline constexpr std::string_view hasEnteredKey = "Ulvar.hasEntered";
inline constexpr std::string_view studioServiceKey = "eldro.studio.preferred";

struct TabItem {
    std::string_view label;
    std::string_view icon;
};
// In tag order: 0 "Tenue", 1 "Dressing", 2 "Semaine", 3 "Carnet", 4 "Amis".
inline constexpr std::array<TabItem, 5> tabItems{{
    {"Tenue", "sparkles"},
    {"Dressing", "hanger"},
    {"Semaine", "calendar"},
    {"Carnet", "bookmark"},
    {"Amis", "person.2"},
}};
inline constexpr int circleTab = 4;
// The days the "Tenue" tab can show: today and the six after it.
inline constexpr int daysAhead = 6;

// Where an opened link goes: the account's e-mail sign-in, or the Shortcut receiver.
enum class LinkRoute { account, shortcuts };
// Host exactly "auth" and path exactly "/callback" go to the account; anything else, a link
// without a host included, to the Shortcut receiver.
LinkRoute routeOf(std::string_view url);

// The long-lived stores; the program creates them once and keeps them longer than the entry.
struct AppServices {
    platform::runtime::Runtime& runtime;
    platform::defaults::UserDefaults& defaults;
    model::Dressing& dressing;
    weather::WeatherService& weather;
    OpenPlan& plan = OpenPlan::shared();
    Neighbours neighbours = {};
    Screens screens = {};
};

class BrindleryApp : public ui::View {
public:
    explicit BrindleryApp(AppServices services);
    ~BrindleryApp() override;

    ui::Node body(ui::Context& ctx) override;

    // ---- state (read by the screens of the tabs)
    int theme() const;
    bool hasEntered() const;
    bool resumeMail() const { return resumeMail_; }
    bool accountChecked() const { return accountChecked_; }
    // Whether the first-run account screen covers the tabs.
    bool coverShown() const;
    platform::dates::Date today() const { return today_; }
    int offset() const { return offset_; }
    int tab() const { return tab_; }
    const std::set<std::string>& pins() const { return pins_; }
    // The day the "Tenue" tab shows: `offset` days after today.
    platform::dates::Date shownDay() const;
    ui::Binding<int> offsetBinding();
    ui::Binding<std::set<std::string>> pinsBinding();
    ui::Binding<int> tabBinding();

    AppServices& services() { return services_; }

    // ---- the callbacks of the tabs
    // "Tenue" asks to fill the wardrobe.
    void startDressing();
    // "Dressing": propose outfits around this garment.
    void useGarment(const std::string& id);
    // "Semaine": open the day `n` days after today.
    void chooseDay(int n);
    // "Carnet": propose outfits around these pieces.
    void usePieces(const std::vector<std::string>& ids);

    // ---- lifecycle
    // Rolls the shown day over when the calendar day has changed.
    void refreshDay();
    // The start-up work, run each time the window's content is first shown.
    platform::runtime::Task<void> startUp();
    void scenePhaseChanged(ui::ScenePhase phase);
    // The calendar day changed.
    void dayChanged();
    void openLink(const std::string& url);
    // The day of a tapped reminder ("yyyy-MM-dd"); the holder is cleared whether it matched or not.
    void openReminderDay(const std::string& day);

    // The weather refresh the last activation or day change started, if any.
    const platform::runtime::Task<void>& pendingWeatherRefresh() const { return weatherRefresh_; }

private:
    void changed();
    void setHasEntered();
    void rewriteStudioService();
    ui::Node tabContent(int tag);

    AppServices services_;
    ui::Window* window_ = nullptr;

    // In the order of their meaning: appearance and first run, then the day and tab selection.
    bool resumeMail_ = false;
    bool accountChecked_ = false;
    platform::dates::Date today_;
    int offset_ = 0;
    int tab_ = 0;
    std::set<std::string> pins_;

    RestoreReceipt restore_;
    platform::runtime::Task<void> weatherRefresh_;
    platform::observe::Token dressingWatch_;
    ui::Subscription planWatch_;
    platform::defaults::Subscription themeWatch_;
    platform::defaults::Subscription enteredWatch_;
    platform::runtime::Subscription dayWatch_;
};

// The "Tenue" tab: the Today screen, kept by the window while the tab view lives and given the
// entry's day, offset, pins and "Dressing" callback at every render, with the loading view, the
// signature and the backup button of its welcome. `search` is the weather sheet's place search.
Screens::Make todayScreen(platform::runtime::Runtime& rt, planning::PlanningService& planning,
                          weather::WeatherPanel::Search search = {});

}  // namespace brindlery::app
