/*
 * Carries notification responses and background tasks over to the main queue. The callbacks do not
 * touch discovery or the plan directly: they post jobs, each holding a shared flag that tells
 * whether the delegate still exists. didFinishLaunching() has to run first, since it is what
 * registers the delegate with both services.
 */
#include "app/studio_delegate.hpp"

#include <string>
#include <utility>

namespace brindlery::app {

namespace notes = platform::notifications;
namespace tasks = platform::tasks;

StudioDelegate::StudioDelegate(Poster post, DiscoveryHooks* discovery, OpenPlan& plan)
    : post_(std::move(post)), discovery_(discovery), plan_(plan) {}

StudioDelegate::~StudioDelegate() {
    *alive_ = false;
    // Another delegate may have been set since; only our own registration is withdrawn.
    if (center_ && center_->delegate() == this) center_->setDelegate(nullptr);
}

bool StudioDelegate::didFinishLaunching(notes::NotificationCenter& center, tasks::TaskScheduler& scheduler) {
    center.setDelegate(this);
    center_ = &center;
    // A second registration (the same scheduler handed in twice) is refused by the scheduler and
    // changes nothing here.
    (void)scheduler.registerTask(std::string(analyseTaskIdentifier),
                                 [this, alive = alive_](std::shared_ptr<tasks::BackgroundTask> task) {
                                     if (*alive) launch(std::move(task));
                                 });
    return true;
}

void StudioDelegate::launch(std::shared_ptr<tasks::BackgroundTask> task) {
    if (!task) return;
    if (task->kind() != tasks::TaskKind::processing || !discovery_) {
        // Nobody here can run it: end it as failed at once rather than leave it hanging.
        task->setTaskCompleted(false);
        return;
    }
    // `mutable` lets the job move the task out of its capture.
    post_([this, alive = alive_, task = std::move(task)]() mutable {
        // Either branch settles who answers for the task: discovery takes it over, or it is
        // reported as failed here.
        if (*alive) discovery_->processBackground(std::move(task));
        else task->setTaskCompleted(false);
    });
}

notes::PresentationOptions StudioDelegate::willPresent(const notes::DeliveredNotification&) {
    notes::PresentationOptions options;
    options.banner = true;
    options.list = true;
    options.sound = true;
    return options;
}

void StudioDelegate::didReceive(const notes::NotificationResponse& response) {
    const auto& info = response.notification.request.content.userInfo;
    auto it = info.find(std::string(reminderDayKey));
    // A notification without a day leaves the plan as it is.
    if (it == info.end()) return;
    // The day is copied, since the response need not exist any more when the job runs.
    post_([this, alive = alive_, day = it->second] {
        if (*alive) plan_.day = day;
    });
}

}  // namespace brindlery::app
