#pragma once
// Opening a link outside the program, with the desktop's opener (xdg-open). The link travels as one
// element of an argument vector, never through a shell, and only web, mail and the program's own
// schemes are handed over; "shortcuts:" and the like have no handler here and are refused.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/main_queue.hpp"
#include "platform/system/bundle.hpp"

namespace brindlery::platform::system {

class Spawner {
public:
    virtual ~Spawner() = default;
    // Starts `argv[0]` (looked up on PATH) with exactly these arguments. `finished(succeeded)` is
    // called once, from any thread: true when the program ran and exited with status 0.
    virtual void spawn(std::vector<std::string> argv, std::function<void(bool)> finished) = 0;
};

// posix_spawnp, then a detached waiter thread reaps the child.
class PosixSpawner final : public Spawner {
public:
    void spawn(std::vector<std::string> argv, std::function<void(bool)> finished) override;
};

// For tests and the probe: keeps every argument vector and answers `succeeds`.
class RecordingSpawner final : public Spawner {
public:
    void spawn(std::vector<std::string> argv, std::function<void(bool)> finished) override;
    std::vector<std::vector<std::string>> calls() const;
    void setSucceeds(bool succeeds);

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> calls_;
    bool succeeds_ = true;
};

// "http", "https", "mailto" and the bundle's own schemes.
std::vector<std::string> outsideSchemes(const Bundle& bundle);

class URLOpener {
public:
    URLOpener(runtime::MainQueue& main, Spawner& spawner, std::vector<std::string> schemes = outsideSchemes(Bundle::main()));

    // Returns false at once for a link that may not leave (see checkLink); otherwise starts the
    // opener. `completion(opened)` runs on the main queue in both cases.
    bool open(const std::string& url, std::function<void(bool)> completion = {});

private:
    std::shared_ptr<runtime::detail::MainCore> main_;
    Spawner& spawner_;
    std::vector<std::string> schemes_;
};

}  // namespace brindlery::platform::system
