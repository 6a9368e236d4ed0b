#pragma once
// Haptics and screen-reader announcements. There is no vibration motor or screen reader here, so
// they are recorded: the shell shows them and tests read them. The log keeps the latest entries
// only; each carries a sequence number so that a reader can ask for what is new.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/observe/observable.hpp"
#include "platform/system/enums.hpp"

namespace brindlery::platform::system {

enum class Haptic { selection, success, lightImpact, softImpact };
inline constexpr std::array<Haptic, 4> hapticCases{Haptic::selection, Haptic::success, Haptic::lightImpact, Haptic::softImpact};
template <>
inline constexpr std::span<const Haptic> allCases<Haptic> = hapticCases;
std::string_view rawValue(Haptic haptic);

struct FeedbackEvent {
    enum class Kind { haptic, announcement };
    std::uint64_t sequence = 0;
    Kind kind = Kind::haptic;
    Haptic haptic = Haptic::selection;  // when kind is haptic
    std::string text;                   // when kind is announcement

    bool operator==(const FeedbackEvent&) const = default;
};

// Main thread.
class FeedbackLog : public observe::Observable {
public:
    static constexpr std::size_t capacity = 256;

    void play(Haptic haptic);
    void announce(std::string text);

    // The kept events, oldest first; `after` leaves out those with a sequence up to it.
    std::vector<FeedbackEvent> events(std::uint64_t after = 0) const;
    std::uint64_t lastSequence() const { return next_ - 1; }
    void clear() { events_.clear(); }

private:
    void push(FeedbackEvent event);
    std::deque<FeedbackEvent> events_;
    std::uint64_t next_ = 1;
};

}  // namespace brindlery::platform::system
