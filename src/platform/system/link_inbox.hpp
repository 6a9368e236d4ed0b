#pragma once
// Links opened on the program's own schemes, as the entry's "on open URL" handler receives them.
// Links come from the command line at launch and, while the program runs, from the link socket.
// Those that arrive before anyone listens wait, in order, for the first handler.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/observe/observable.hpp"
#include "platform/system/bundle.hpp"

namespace brindlery::platform::system {

class LinkInbox {
public:
    using Handler = std::function<void(const std::string& url)>;

    explicit LinkInbox(std::vector<std::string> schemes = Bundle::main().urlSchemes);

    // Main thread. The waiting links go to this handler at once.
    [[nodiscard]] observe::Token onOpenURL(Handler handler);

    // Main thread. Throws Error<SystemIssue> (badLink, linkTooLong, schemeRefused) for a link that
    // is not on the program's schemes; otherwise every handler gets it.
    void receive(const std::string& url);

    // Thread-safe entry for the socket: a function that hands a link to `receive` on the main
    // queue, through `post`; links refused there are dropped. Harmless after the inbox is gone.
    std::function<void(std::string)> receiver(std::function<void(std::function<void()>)> post);

    const std::vector<std::string>& schemes() const { return state_->schemes; }

private:
    struct State {
        std::vector<std::string> schemes;
        std::uint64_t next = 1;
        std::map<std::uint64_t, std::shared_ptr<Handler>> handlers;
        std::deque<std::string> waiting;
    };
    static void deliver(State& state, const std::string& url);
    std::shared_ptr<State> state_;
};

}  // namespace brindlery::platform::system
