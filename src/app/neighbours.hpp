#pragma once
// The services and screens the entry hands work to but that live in other subsystems. Each is an
// interface of what the entry calls; the program passes the real object once its subsystem exists,
// and until then leaves the slot empty, so the entry simply has nobody to tell. Tests pass recorders.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/node.hpp"

namespace brindlery::model {
class Dressing;
}
namespace brindlery::weather {
class WeatherService;
}
namespace brindlery::platform::tasks {
class BackgroundTask;
}

namespace brindlery::app {

class BrindleryApp;

// The optional account (sign-in by e-mail link).
class AccountService {
public:
    virtual ~AccountService() = default;
    virtual bool isSignedIn() const = 0;
    virtual std::optional<std::string> pendingEmail() const = 0;
    // The e-mail sign-in link (host "auth", path "/callback").
    virtual void receive(const std::string& url) = 0;
    // Returns at once.
    virtual void refreshIfNeeded() = 0;
    // The first-run account screen; `finish` is called when the user leaves it.
    virtual ui::Node welcome(std::function<void()> finish) = 0;
};

// The friends circle.
class CircleService {
public:
    virtual ~CircleService() = default;
    // Re-reads the linked folder; returns at once.
    virtual void run() = 0;
};

// Planning and the evening reminders.
class PlanningHooks {
public:
    virtual ~PlanningHooks() = default;
    virtual void attach(model::Dressing& dressing, weather::WeatherService& weather) = 0;
    // Returns at once.
    virtual void refresh() = 0;
};

// Photo discovery.
class DiscoveryHooks {
public:
    virtual ~DiscoveryHooks() = default;
    virtual void attach(model::Dressing& dressing) = 0;
    virtual void foreground() = 0;
    virtual void leaving() = 0;
    // Owns the task from here: sets its expiration handler and reports its completion.
    virtual void processBackground(std::shared_ptr<platform::tasks::BackgroundTask> task) = 0;
};

// The receiver of personal Shortcut answers: handles its own links, ignores every other one.
class ShortcutReceiver {
public:
    virtual ~ShortcutReceiver() = default;
    virtual void receive(const std::string& url) = 0;
};

// The neighbours the program has. Null: not there yet.
struct Neighbours {
    AccountService* account = nullptr;
    CircleService* circle = nullptr;
    PlanningHooks* planning = nullptr;
    DiscoveryHooks* discovery = nullptr;
    ShortcutReceiver* shortcuts = nullptr;
};

// The screens of the five tabs, each made from the entry (its day, pins and callbacks). An empty
// maker leaves its tab an empty screen with the tab's label.
struct Screens {
    using Make = std::function<ui::Node(BrindleryApp&)>;
    Make today;     // "Tenue"
    Make wardrobe;  // "Dressing"
    Make planner;   // "Semaine"
    Make journal;   // "Carnet"
    Make circle;    // "Amis"
};

}  // namespace brindlery::app
