#pragma once
// The link channel between `brindlery --open URL` (started by the desktop for the program's
// schemes) and the running program: a Unix socket `links` in $XDG_RUNTIME_DIR/brindlery, the folder
// 0700 and the socket 0600.
//
// One connection carries one line: the link, then "\n". The program answers "ok\n" or "refused\n"
// and closes. A peer of another user is closed on without an answer (SO_PEERCRED), a line longer
// than maxLinkBytes or on a foreign scheme is refused, and a peer that sends nothing within the
// read time-out is dropped, so that a stuck client cannot block the channel.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brindlery::platform::system {

using Environment = std::function<std::optional<std::string>(std::string_view name)>;
// The process environment.
Environment processEnvironment();

// $XDG_RUNTIME_DIR/brindlery. Throws Error<SystemIssue>(noRuntimeFolder) when the variable is unset
// or not an absolute path.
std::filesystem::path linkFolder(const Environment& environment);

class LinkListener {
public:
    // Creates `folder` (0700, ours, not a link), binds `folder/links` and starts serving on its own
    // thread; each accepted link goes to `deliver` (from that thread). Throws Error<SystemIssue>:
    // alreadyRunning when another program answers on the socket, channelFailed otherwise.
    LinkListener(std::filesystem::path folder, std::span<const std::string> schemes,
        std::function<void(std::string)> deliver, std::chrono::milliseconds readTimeout = std::chrono::seconds(2));
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    const std::filesystem::path& socketPath() const;

private:
    struct Core;
    std::unique_ptr<Core> core_;
};

// What `--open` does: checks the link against `schemes`, hands it to the program listening in
// `folder` and waits for its answer. Throws Error<SystemIssue>: badLink, linkTooLong,
// schemeRefused, notRunning (no program, or one of another user), linkRefused.
void sendLink(const std::filesystem::path& folder, std::string_view url, std::span<const std::string> schemes,
    std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace brindlery::platform::system
