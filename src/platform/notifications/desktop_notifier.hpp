#pragma once
// Showing a notification on the desktop: freedesktop notifications over the session D-Bus
// (org.freedesktop.Notifications.Notify with a "default" action, so that a click comes back as
// ActionInvoked). The bus is served on a thread of its own; without a session bus there is no
// notifier and the shell's banners are all there is.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brindlery::platform::notifications {

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Thread-safe; returns at once.
    virtual void show(std::uint64_t key, const std::string& title, const std::string& body, bool sound) = 0;
    // `activated(key)` runs on the notifier's thread when the user clicks a shown notification.
    virtual void setActivated(std::function<void(std::uint64_t key)> activated) = 0;
};

class FreedesktopNotifier final : public DesktopNotifier {
public:
    // The session bus, or the bus at `address` ("unix:path=…"). nullptr when none answers.
    static std::unique_ptr<FreedesktopNotifier> connect(std::optional<std::string> address = std::nullopt);
    ~FreedesktopNotifier() override;

    void show(std::uint64_t key, const std::string& title, const std::string& body, bool sound) override;
    void setActivated(std::function<void(std::uint64_t key)> activated) override;

    struct Core;

private:
    explicit FreedesktopNotifier(std::unique_ptr<Core> core);
    std::unique_ptr<Core> core_;
};

}  // namespace brindlery::platform::notifications
