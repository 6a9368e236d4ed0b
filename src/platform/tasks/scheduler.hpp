#pragma once
// Background processing tasks, run inside the program: nothing here can wake a closed program, so a
// submitted request waits until its earliest begin date has passed and the program says it is idle
// (`runWhileIdle`, called by the app). The launch handler then gets the task on the main queue; the
// task has a time budget, after which its expiration handler is called, and the handler reports the
// end with `setTaskCompleted`.
//
// Also the "background time" of the studio jobs: a job asks for it before long work and gives it
// back after; `expireAll` (at shutdown, or from tests) calls the expiration handlers of those still held.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dates/date.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::tasks {

using dates::Date;

struct ProcessingTaskRequest {
    std::string identifier;
    std::optional<Date> earliestBeginDate;
    bool requiresNetworkConnectivity = false;
    bool requiresExternalPower = false;
    bool operator==(const ProcessingTaskRequest&) const = default;
};

enum class TaskKind { processing, appRefresh };

// Main thread.
class BackgroundTask {
public:
    BackgroundTask(std::string identifier, TaskKind kind) : identifier_(std::move(identifier)), kind_(kind) {}

    const std::string& identifier() const { return identifier_; }
    TaskKind kind() const { return kind_; }

    void setExpirationHandler(std::function<void()> handler) { expiration_ = std::move(handler); }
    // The first report counts; later ones are ignored.
    void setTaskCompleted(bool success) {
        if (!success_) success_ = success;
    }
    std::optional<bool> completion() const { return success_; }
    bool expired() const { return expired_; }

    // The budget is spent: calls the expiration handler once, unless the task has already ended.
    void expire() {
        if (expired_ || success_) return;
        expired_ = true;
        if (auto h = std::move(expiration_)) h();
    }

private:
    std::string identifier_;
    TaskKind kind_;
    std::function<void()> expiration_;
    std::optional<bool> success_;
    bool expired_ = false;
};

class TaskScheduler {
public:
    using LaunchHandler = std::function<void(std::shared_ptr<BackgroundTask>)>;

    explicit TaskScheduler(runtime::Runtime& runtime, runtime::Duration budget = std::chrono::minutes(5));
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Main thread. The handler runs on the main queue. False when the identifier already has one.
    bool registerTask(const std::string& identifier, LaunchHandler handler);

    // Replaces a request with the same identifier. Throws Error<TaskIssue> (badIdentifier,
    // notRegistered).
    void submit(const ProcessingTaskRequest& request);
    void cancel(const std::string& identifier);
    void cancelAll();
    std::vector<ProcessingTaskRequest> pendingRequests() const;

    // The app is idle: every request whose earliest begin date has passed (on the runtime's wall
    // clock), and whose identifier has no task still running, is launched. Returns how many.
    std::size_t runWhileIdle();
    // Tasks launched and not yet completed.
    std::size_t running() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

using BackgroundTimeIdentifier = std::uint64_t;
inline constexpr BackgroundTimeIdentifier invalidBackgroundTime = 0;

// Main thread.
class BackgroundTime {
public:
    // Never returns invalidBackgroundTime: the program keeps running, so time is always granted.
    BackgroundTimeIdentifier begin(std::string name, std::function<void()> expiration);
    // Ending an unknown or already ended identifier does nothing.
    void end(BackgroundTimeIdentifier identifier);
    std::size_t active() const { return held_.size(); }
    std::vector<std::string> activeNames() const;
    // Takes every grant back, calling each expiration handler once.
    void expireAll();

private:
    struct Grant {
        std::string name;
        std::function<void()> expiration;
    };
    std::map<BackgroundTimeIdentifier, Grant> held_;
    BackgroundTimeIdentifier next_ = 1;
};

}  // namespace brindlery::platform::tasks
