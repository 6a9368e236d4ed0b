/*
 * Queues links until a handler exists, then passes each accepted link to the registered handlers.
 * Direct and posted links end in the same delivery step, which checks the scheme first. Tokens and
 * receivers hold the shared state weakly, so they do nothing once the inbox is gone.
 */
#include "platform/system/link_inbox.hpp"

#include "platform/base/error.hpp"
#include "platform/system/links.hpp"
#include "platform/system/system_issue.hpp"

namespace brindlery::platform::system {

LinkInbox::LinkInbox(std::vector<std::string> schemes) : state_(std::make_shared<State>()) {
    state_->schemes = std::move(schemes);
}

observe::Token LinkInbox::onOpenURL(Handler handler) {
    const auto id = state_->next++;
    auto shared = std::make_shared<Handler>(std::move(handler));
    state_->handlers.emplace(id, shared);
    while (!state_->waiting.empty() && state_->handlers.count(id) != 0) {
        auto url = std::move(state_->waiting.front());
        // Taken off the queue before the call, so a handler that registers another one meanwhile
        // cannot cause the same link to be handed out twice.
        state_->waiting.pop_front();
        (*shared)(url);
    }
    return observe::Token([weak = std::weak_ptr<State>(state_), id] {
        if (auto s = weak.lock()) s->handlers.erase(id);
    });
}

void LinkInbox::deliver(State& state, const std::string& url) {
    checkLink(url, state.schemes);
    if (state.handlers.empty()) {
        state.waiting.push_back(url);
        return;
    }
    // A handler may cancel another while being told: copy first, skip the cancelled.
    const auto copy = state.handlers;
    // The copy shares ownership of the handlers, so one that cancels itself stays alive until its
    // call returns.
    for (const auto& [id, handler] : copy) {
        if (state.handlers.count(id) != 0) (*handler)(url);
    }
}

void LinkInbox::receive(const std::string& url) { deliver(*state_, url); }

std::function<void(std::string)> LinkInbox::receiver(std::function<void(std::function<void()>)> post) {
    return [weak = std::weak_ptr<State>(state_), post = std::move(post)](std::string url) {
        post([weak, url = std::move(url)] {
            auto s = weak.lock();
            if (!s) return;
            try {
                deliver(*s, url);
            } catch (const Error<SystemIssue>&) {
                // The socket already checked the scheme; anything else is dropped quietly.
            }
        });
    };
}

}  // namespace brindlery::platform::system
