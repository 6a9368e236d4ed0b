#pragma once
// The window's view of a piece of asynchronous work attached to a node (task reactions, the
// refresh action of a scroll view): it starts it, may cancel it, and asks whether it has ended.

#include <functional>
#include <memory>

namespace brindlery::ui {

class RunningTask {
public:
    virtual ~RunningTask() = default;
    virtual void cancel() = 0;
    virtual bool finished() const = 0;
};

using TaskStarter = std::function<std::shared_ptr<RunningTask>()>;

}  // namespace brindlery::ui

#include "platform/runtime/cancel.hpp"
#include "platform/runtime/task.hpp"

namespace brindlery::ui {

// What a task body gets: the token the window cancels (on disappear, on a new identity) and the
// call that says the work has ended. Multi-step work checks the token before each step that touches
// the screen's state, since a cancelled screen may already be gone.
struct TaskScope {
    platform::runtime::CancelToken token;
    std::function<void()> finish;
};

// A starter for work that is cancelled through a token; `body` runs when the window starts it.
TaskStarter cancellableTask(std::function<void(TaskScope)> body);

// A starter for a runtime coroutine: `start()` returns the `Task` (it begins on the main queue);
// the window cancels it through the task's handle.
template <class Start>
TaskStarter runtimeTask(Start start) {
    struct Running final : RunningTask {
        explicit Running(platform::runtime::Task<void> t) : task(std::move(t)) {}
        void cancel() override { task.cancel(); }
        bool finished() const override { return task.done(); }
        platform::runtime::Task<void> task;
    };
    return [start = std::move(start)]() -> std::shared_ptr<RunningTask> {
        return std::make_shared<Running>(start());
    };
}

}  // namespace brindlery::ui
