#pragma once
// The one planning object of the program: the style of any day, the calendar suggestions, the
// evening-reminder and calendar settings with their permission requests, and the debounced
// rebuild that keeps the evening reminders in step with the wardrobe, the weather, the calendar,
// the settings and the clock.
//
// It lives on the main queue and is observed by the screens. The application entry installs it
// once with the platform services, then calls `attach` with the wardrobe store and the weather
// service, and `refresh` at start-up, when the scene becomes active and when the day changes.
// The store and the weather service must outlive the attachment (or be detached first).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/dressing.hpp"
#include "planning/agenda_styles.hpp"
#include "planning/planning_rules.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/notifications/notification_center.hpp"
#include "platform/observe/observable.hpp"
#include "platform/runtime/runtime.hpp"
#include "ui/observable.hpp"
#include "weather/weather_service.hpp"

namespace brindlery::planning {

class PlanningService final : public ui::Observable {
public:
    static constexpr std::string_view reminderKey = "Morvel.planning.reminder";
    static constexpr std::string_view minutesKey = "Morvel.planning.minutes";
    static constexpr std::string_view calendarKey = "Morvel.planning.calendar";
    static constexpr std::string_view scheduledKey = "Morvel.planning.scheduled";
    static constexpr int defaultMinutes = 1320;  // 22:00
    // A rebuild starts once requests have stayed still this long.
    static constexpr platform::runtime::Duration debounce = std::chrono::milliseconds(180);
    static constexpr std::string_view schedulingFailed =
        "Certains rappels n’ont pas pu être programmés. Rouvre Ulvar! pour réessayer.";

    struct Services {
        platform::runtime::Runtime& runtime;
        platform::defaults::UserDefaults& defaults;
        platform::notifications::NotificationCenter& notifications;
        platform::calendar::CalendarStore& calendar;
    };

    // Reads the settings; attaches nothing and schedules nothing.
    explicit PlanningService(Services services);
    ~PlanningService() override;

    // The program's instance: `install` makes it once (a second call returns the first one),
    // `uninstall` ends it and must come before the runtime ends; `shared` without an instance
    // throws std::logic_error.
    static PlanningService& install(Services services);
    static void uninstall();
    static PlanningService& shared();

    // Published fields.
    const std::map<std::string, Occasion>& suggestions() const { return suggestions_.get(); }
    bool calendarEnabled() const { return calendarEnabled_.get(); }
    bool reminderEnabled() const { return reminderEnabled_.get(); }
    int minutes() const { return minutes_.get(); }
    bool calendarBlocked() const { return calendarBlocked_.get(); }
    bool reminderBlocked() const { return reminderBlocked_.get(); }
    bool asking() const { return asking_.get(); }
    const std::optional<std::string>& schedulingMessage() const { return schedulingMessage_.get(); }
    int plannedCount() const { return plannedCount_.get(); }

    // The style of a day: the explicit choice, else the saved outfit's, else the wish's, else the
    // calendar's (while reading is on), else the weekly routine.
    Occasion occasion(Date day, const model::Dressing& db) const;
    // The calendar's style for the day, only while calendar reading is on.
    std::optional<Occasion> suggestion(Date day) const;

    // Today at the reminder time, for the time picker.
    Date time() const;
    // Takes the hour and minute of `date` as the reminder time.
    void setTime(Date date);
    platform::runtime::Task<void> setReminder(bool on);
    platform::runtime::Task<void> setCalendar(bool on);

    // Binds the store and the weather service and starts watching them, the calendar and the
    // clock. Attaching the same pair again only refreshes.
    void attach(model::Dressing& db, weather::WeatherService& weather);
    // Stops watching; the next rebuilds end at once.
    void detach();
    // Asks for a rebuild that also reads the calendar again.
    void refresh();

    // How many rebuilds ran to their end.
    int completedRebuilds() const { return completedRebuilds_; }
    // Whether a rebuild is waiting or running.
    bool working() const { return worker_.valid() && !worker_.done(); }

private:
    bool hasNotificationAccess();
    void queue();
    platform::runtime::Task<void> work(std::weak_ptr<char> life);
    platform::runtime::Task<void> rebuild(int version, std::weak_ptr<char> life);
    void replaceRequests(const std::vector<PlanningRules::Message>& messages);
    std::vector<PlanningRules::Input> inputs(const std::vector<Date>& days, Date now) const;
    void store(std::string_view key, platform::defaults::Value value);
    Date now() const;

    platform::runtime::Runtime& rt_;
    platform::defaults::UserDefaults& defaults_;
    platform::notifications::NotificationCenter& center_;
    platform::calendar::CalendarStore& calendarStore_;

    ui::Published<std::map<std::string, Occasion>> suggestions_;
    ui::Published<bool> calendarEnabled_;
    ui::Published<bool> reminderEnabled_;
    ui::Published<int> minutes_;
    ui::Published<bool> calendarBlocked_;
    ui::Published<bool> reminderBlocked_;
    ui::Published<bool> asking_;
    ui::Published<std::optional<std::string>> schedulingMessage_;
    ui::Published<int> plannedCount_;

    AgendaStyles agenda_;
    model::Dressing* db_ = nullptr;
    weather::WeatherService* weather_ = nullptr;
    std::optional<platform::dates::Date> seenUpdate_;
    platform::observe::Token libraryWatch_;
    ui::Subscription weatherWatch_;
    platform::runtime::Subscription calendarWatch_;
    platform::runtime::Subscription clockWatch_;
    int revision_ = 0;
    platform::runtime::TimePoint lastRequest_{};
    bool readAgenda_ = false;
    platform::runtime::Task<void> worker_;
    int completedRebuilds_ = 0;
    // Held weakly by the worker, which may resume after the service is gone.
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace brindlery::planning
