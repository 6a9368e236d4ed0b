#pragma once
// The program's side of the system services that reach it outside the screens: it presents the
// notifications that arrive while it runs, hands the day of a tapped reminder to OpenPlan, and
// takes the background processing task of photo discovery.

#include <functional>
#include <memory>
#include <string_view>

#include "app/neighbours.hpp"
#include "app/open_plan.hpp"
#include "platform/notifications/notification_center.hpp"
#include "platform/tasks/scheduler.hpp"

namespace brindlery::app {

// The identifier of photo discovery's processing task: the bundle identifier and ".analyse".
inline constexpr std::string_view analyseTaskIdentifier = "ch.brindlery.app.analyse";
// The user-info key of an evening reminder: its day key.
inline constexpr std::string_view reminderDayKey = "brindleryDay";

class StudioDelegate final : public platform::notifications::NotificationDelegate {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // `post` runs a job on the main queue. `discovery` may be null (not there yet).
    StudioDelegate(Poster post, DiscoveryHooks* discovery, OpenPlan& plan = OpenPlan::shared());
    ~StudioDelegate() override;

    // At launch: becomes the centre's delegate and registers the processing task's handler.
    // Returns true.
    bool didFinishLaunching(platform::notifications::NotificationCenter& center,
                            platform::tasks::TaskScheduler& scheduler);

    // The handler of the background task, as the scheduler calls it.
    void launch(std::shared_ptr<platform::tasks::BackgroundTask> task);

    // Banner, list and sound, never a badge, whatever the notification.
    platform::notifications::PresentationOptions willPresent(
        const platform::notifications::DeliveredNotification& notification) override;
    // A response that carries a day opens it, whatever the action.
    void didReceive(const platform::notifications::NotificationResponse& response) override;

private:
    Poster post_;
    DiscoveryHooks* discovery_;
    OpenPlan& plan_;
    platform::notifications::NotificationCenter* center_ = nullptr;
    // Jobs posted after the delegate is gone do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brindlery::app
