/*
 * Builds tasks that stop through a cancel token and report their end through a shared flag.
 */
#include "ui/task.hpp"

#include <atomic>

namespace brindlery::ui {

namespace {

class TokenTask final : public RunningTask {
public:
    void cancel() override { source.cancel(); }
    bool finished() const override { return done->load(); }

    platform::runtime::CancelSource source;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

TaskStarter cancellableTask(std::function<void(TaskScope)> body) {
    return [body = std::move(body)]() -> std::shared_ptr<RunningTask> {
        auto task = std::make_shared<TokenTask>();
        // The finish callback holds the flag rather than the task, so it can still be called after
        // the task object is gone.
        auto done = task->done;
        body(TaskScope{task->source.token(), [done] { done->store(true); }});
        return task;
    };
}

}  // namespace brindlery::ui
