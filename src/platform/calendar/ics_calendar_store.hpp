#pragma once
// The calendars of this machine: the `.ics` files of one folder (a setting, by default
// "Calendars" in the program's data folder), read afresh at every request.
//
// Full access is granted when the user turns calendar reading on and the folder can be read; the
// grant is kept in the settings. A file that cannot be read or parsed is passed over, never fatal.
// Changes of the folder are watched with inotify and announced on the main queue.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/app_folders.hpp"

namespace brindlery::platform::calendar {

class IcsCalendarStore final : public CalendarStore {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // Settings: the folder (text), the grant (Bool) and the user's own addresses (list of texts).
    static constexpr std::string_view folderKey = "brindlery.calendar.folder";
    static constexpr std::string_view accessKey = "brindlery.calendar.access";
    static constexpr std::string_view addressesKey = "brindlery.calendar.addresses";
    // A calendar file is small; a larger one is not read.
    static constexpr std::uintmax_t maxFileBytes = 16u << 20;

    struct Options {
        std::filesystem::path folder;
        std::vector<std::string> userAddresses;
        bool granted = false;
    };

    static std::filesystem::path defaultFolder(const files::AppFolders& folders);
    // The options the settings hold; an empty or relative folder setting gives `fallback`.
    static Options options(const defaults::UserDefaults& defaults, const std::filesystem::path& fallback);

    // `defaults`, when given, keeps the grant (main thread only); `poster` brings change signals
    // to the main queue.
    IcsCalendarStore(Options options, defaults::UserDefaults* defaults, Poster poster);
    ~IcsCalendarStore() override;

    AuthorizationStatus authorizationStatus() const override;
    runtime::Task<bool> requestFullAccess() override;
    std::vector<Event> events(Date from, Date to) override;
    runtime::Subscription subscribeChanges(std::function<void()> callback) override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Watcher;
    bool folderReadable() const;
    void startWatching();

    std::filesystem::path folder_;
    std::vector<std::string> addresses_;
    defaults::UserDefaults* defaults_;
    Poster poster_;
    std::atomic<bool> granted_;
    std::shared_ptr<Watcher> watcher_;
};

}  // namespace brindlery::platform::calendar
