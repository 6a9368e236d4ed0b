/*
 * Gives the enumerations their raw text and implements the feedback log. Playing and announcing
 * each build an event and pass it to one private step, which numbers it, stores it, trims the log
 * and then tells the observers.
 */
#include "platform/system/appearance.hpp"
#include "platform/system/feedback.hpp"
#include "platform/system/scene_phase.hpp"

namespace brindlery::platform::system {

std::string_view rawValue(ScenePhase phase) {
    switch (phase) {
        case ScenePhase::active: return "active";
        case ScenePhase::inactive: return "inactive";
        case ScenePhase::background: return "background";
    }
    return "active";
}

std::string_view rawValue(Haptic haptic) {
    switch (haptic) {
        case Haptic::selection: return "selection";
        case Haptic::success: return "success";
        case Haptic::lightImpact: return "lightImpact";
        case Haptic::softImpact: return "softImpact";
    }
    return "selection";
}

std::string_view rawValue(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

std::string_view rawValue(TextSize size) {
    // The enumerator's value is the index, so the order and number of names must match TextSize.
    static constexpr std::array<std::string_view, 12> names{"xSmall", "small", "medium", "large", "xLarge",
        "xxLarge", "xxxLarge", "accessibility1", "accessibility2", "accessibility3", "accessibility4", "accessibility5"};
    return names[static_cast<std::size_t>(size)];
}

void FeedbackLog::push(FeedbackEvent event) {
    // Numbers start at 1 and are not reused, even after clear(). With a capacity of 256, the 257th
    // event pushes out number 1 and leaves 2 to 257.
    event.sequence = next_++;
    events_.push_back(std::move(event));
    while (events_.size() > capacity) events_.pop_front();
    notify();
}

void FeedbackLog::play(Haptic haptic) {
    FeedbackEvent e;
    e.kind = FeedbackEvent::Kind::haptic;
    e.haptic = haptic;
    push(std::move(e));
}

void FeedbackLog::announce(std::string text) {
    FeedbackEvent e;
    e.kind = FeedbackEvent::Kind::announcement;
    e.text = std::move(text);
    push(std::move(e));
}

std::vector<FeedbackEvent> FeedbackLog::events(std::uint64_t after) const {
    std::vector<FeedbackEvent> out;
    for (const auto& e : events_) {
        // With events 2 to 257 kept, `after` = 255 returns 256 and 257, and 0 returns them all.
        if (e.sequence > after) out.push_back(e);
    }
    return out;
}

}  // namespace brindlery::platform::system
