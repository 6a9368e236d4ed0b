/*
 * Keeps requests for background work until an idle pass launches those that are due, and
 * separately tracks named grants of background time. A handler must be registered before a request
 * for its identifier is submitted. runWhileIdle then takes due requests off the waiting list,
 * posts their handlers to the runtime and starts a budget timer for each. Nothing here locks, so
 * callers must stay on one thread.
 */
#include "platform/tasks/scheduler.hpp"

#include <algorithm>

#include "platform/base/error.hpp"
#include "platform/tasks/task_issue.hpp"

namespace brindlery::platform::tasks {

std::string message(TaskIssue issue) {
    switch (issue) {
        case TaskIssue::notRegistered: return "Cette tâche de fond n’est pas enregistrée.";
        case TaskIssue::badIdentifier: return "La tâche de fond n’a pas d’identifiant.";
    }
    return "Erreur des tâches de fond.";
}

// submit keeps at most one request per identifier. launched holds weak references, so it does not
// keep a task alive. The runtime is a raw pointer and must outlive the scheduler.
struct TaskScheduler::Core {
    runtime::Runtime* rt = nullptr;
    runtime::Duration budget{};
    std::map<std::string, LaunchHandler> handlers;
    std::vector<ProcessingTaskRequest> requests;
    std::map<std::string, std::weak_ptr<BackgroundTask>> launched;

    // A task dropped without reporting completion no longer counts as running, while one that has
    // expired but is still held and unreported does, and so blocks a relaunch.
    bool isRunning(const std::string& id) const {
        auto it = launched.find(id);
        if (it == launched.end()) return false;
        auto t = it->second.lock();
        return t && !t->completion();
    }
};

TaskScheduler::TaskScheduler(runtime::Runtime& runtime, runtime::Duration budget) : core_(std::make_shared<Core>()) {
    core_->rt = &runtime;
    core_->budget = budget;
}

TaskScheduler::~TaskScheduler() = default;

bool TaskScheduler::registerTask(const std::string& identifier, LaunchHandler handler) {
    if (identifier.empty() || !handler) return false;
    return core_->handlers.emplace(identifier, std::move(handler)).second;
}

void TaskScheduler::submit(const ProcessingTaskRequest& request) {
    if (request.identifier.empty()) throw Error<TaskIssue>(TaskIssue::badIdentifier);
    if (core_->handlers.count(request.identifier) == 0) throw Error<TaskIssue>(TaskIssue::notRegistered);
    auto& list = core_->requests;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.identifier == request.identifier; });
    if (it != list.end())
        *it = request;
    else
        list.push_back(request);
}

void TaskScheduler::cancel(const std::string& identifier) {
    std::erase_if(core_->requests, [&](const auto& r) { return r.identifier == identifier; });
}

void TaskScheduler::cancelAll() { core_->requests.clear(); }

std::vector<ProcessingTaskRequest> TaskScheduler::pendingRequests() const { return core_->requests; }

std::size_t TaskScheduler::runWhileIdle() {
    const Date now = Date::fromTimePoint(core_->rt->clock().wallNow());
    std::vector<ProcessingTaskRequest> due;
    // A begin date equal to now is due. A request whose identifier is still running stays listed
    // for a later pass.
    std::erase_if(core_->requests, [&](const ProcessingTaskRequest& r) {
        if (r.earliestBeginDate && *r.earliestBeginDate > now) return false;
        if (core_->isRunning(r.identifier)) return false;
        due.push_back(r);
        return true;
    });
    for (const auto& r : due) {
        auto task = std::make_shared<BackgroundTask>(r.identifier, TaskKind::processing);
        core_->launched[r.identifier] = task;
        // The lookup cannot fail: submit requires a handler and none is ever removed. The closure
        // copies it, so the queued call does not need the scheduler.
        auto handler = core_->handlers.at(r.identifier);
        core_->rt->post([handler, task] { handler(task); });
        // The budget: the task is told to stop; the timer holds the task weakly.
        core_->rt->clock().schedule(core_->rt->clock().now() + core_->budget, [weak = std::weak_ptr<BackgroundTask>(task)] {
            if (auto t = weak.lock()) t->expire();
        });
    }
    return due.size();
}

std::size_t TaskScheduler::running() const {
    std::size_t n = 0;
    for (const auto& [id, weak] : core_->launched) {
        if (core_->isRunning(id)) ++n;
    }
    return n;
}

BackgroundTimeIdentifier BackgroundTime::begin(std::string name, std::function<void()> expiration) {
    const auto id = next_++;
    held_.emplace(id, Grant{std::move(name), std::move(expiration)});
    return id;
}

void BackgroundTime::end(BackgroundTimeIdentifier identifier) { held_.erase(identifier); }

std::vector<std::string> BackgroundTime::activeNames() const {
    std::vector<std::string> names;
    for (const auto& [id, g] : held_) names.push_back(g.name);
    return names;
}

void BackgroundTime::expireAll() {
    // Moving the grants out first lets a handler call begin or end without disturbing this loop.
    // With 1 and 2 held, end(2) inside the first handler erases nothing, and 2 still expires.
    auto grants = std::move(held_);
    held_.clear();
    for (auto& [id, g] : grants) {
        if (g.expiration) g.expiration();
    }
}

}  // namespace brindlery::platform::tasks
