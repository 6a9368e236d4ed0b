#pragma once
// The scene phase of the one window. The web shell sets it from the page's visibility; the entry
// reacts to each change.

#include <array>
#include <string_view>

#include "platform/observe/observable.hpp"
#include "platform/system/enums.hpp"

namespace brindlery::platform::system {

enum class ScenePhase { active, inactive, background };
inline constexpr std::array<ScenePhase, 3> scenePhaseCases{ScenePhase::active, ScenePhase::inactive, ScenePhase::background};
template <>
inline constexpr std::span<const ScenePhase> allCases<ScenePhase> = scenePhaseCases;
std::string_view rawValue(ScenePhase phase);

// Main thread. Observers are told only when the phase really changes.
class ScenePhaseSource : public observe::Observable {
public:
    explicit ScenePhaseSource(ScenePhase initial = ScenePhase::active) : phase_(initial) {}
    ScenePhase phase() const { return phase_; }
    void set(ScenePhase phase) {
        if (phase == phase_) return;
        phase_ = phase;
        notify();
    }

private:
    ScenePhase phase_;
};

}  // namespace brindlery::platform::system
