/*
 * Hands links to the desktop's opener and reports the outcome on the main queue. The opener checks
 * the scheme, then gives the spawner an argument vector and a callback. The real spawner answers
 * from a waiter thread, or at once if nothing could be started; the recording one answers at once.
 */
#include "platform/system/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/base/error.hpp"
#include "platform/system/links.hpp"
#include "platform/system/system_issue.hpp"

extern char** environ;

namespace brindlery::platform::system {

void PosixSpawner::spawn(std::vector<std::string> argv, std::function<void(bool)> finished) {
    if (argv.empty()) {
        if (finished) finished(false);
        return;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // These pointers lead into the strings of argv, which must stay unchanged until posix_spawnp
    // returns.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    // The child starts with default signal handling and an empty mask, whatever this process set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The system does not let a process change the action of these two signals, so they are left
    // out of the reset.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (finished) finished(false);
        return;
    }
    std::thread([pid, finished = std::move(finished)] {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        // A child ended by a signal counts as a failure, as does a non-zero exit status.
        bool ok = r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (finished) finished(ok);
    }).detach();
}

void RecordingSpawner::spawn(std::vector<std::string> argv, std::function<void(bool)> finished) {
    bool answer;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(argv));
        answer = succeeds_;
    }
    // Called after the lock is released, so the callback may itself use this spawner.
    if (finished) finished(answer);
}

std::vector<std::vector<std::string>> RecordingSpawner::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void RecordingSpawner::setSucceeds(bool succeeds) {
    std::lock_guard lock(mutex_);
    succeeds_ = succeeds;
}

std::vector<std::string> outsideSchemes(const Bundle& bundle) {
    std::vector<std::string> schemes{"http", "https", "mailto"};
    schemes.insert(schemes.end(), bundle.urlSchemes.begin(), bundle.urlSchemes.end());
    return schemes;
}

URLOpener::URLOpener(runtime::MainQueue& main, Spawner& spawner, std::vector<std::string> schemes)
    : main_(main.core()), spawner_(spawner), schemes_(std::move(schemes)) {}

bool URLOpener::open(const std::string& url, std::function<void(bool)> completion) {
    // Holds its own share of the queue's core, because it may run on the waiter thread after the
    // opener is gone.
    auto report = [main = main_, completion = std::move(completion)](bool opened) {
        if (completion) main->post([completion, opened] { completion(opened); });
    };
    try {
        checkLink(url, schemes_);
    } catch (const Error<SystemIssue>&) {
        report(false);
        return false;
    }
    spawner_.spawn({"xdg-open", url}, std::move(report));
    // True means only that the link was passed on; a failed start reaches the caller through the
    // completion.
    return true;
}

}  // namespace brindlery::platform::system
