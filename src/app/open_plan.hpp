#pragma once
// The holder through which the day of a tapped evening reminder travels from the notification
// delegate to the entry, which opens it and clears the holder. Main thread.

#include <optional>
#include <string>

#include "ui/observable.hpp"

namespace brindlery::app {

class OpenPlan final : public ui::Observable {
public:
    static OpenPlan& shared();

    // The "yyyy-MM-dd" key of the reminder's day, until the entry has handled it.
    ui::Published<std::optional<std::string>> day{this};
};

}  // namespace brindlery::app
