/*
 * Keeps settings in memory as a mirror of one file and tells observers about changed keys. load()
 * fills the map at construction; set() and remove() build a changed copy and hand it to commit(),
 * which encodes it, writes it, swaps it in and then notifies. An observer is shared by the list,
 * its Subscription and posted calls, so unsubscribing clears a flag that calls still waiting will
 * see.
 */
#include "platform/defaults/user_defaults.hpp"

#include <atomic>
#include <system_error>
#include <vector>

#include "platform/base/error.hpp"
#include "platform/defaults/defaults_issue.hpp"
#include "platform/defaults/settings_file.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"

namespace brindlery::platform::defaults {

namespace detail {

struct Observer {
    std::string key;
    std::function<void()> callback;
    // Cleared on unsubscription; a callback already posted checks it before running.
    std::atomic<bool> active{true};
};

struct Observers {
    std::vector<std::shared_ptr<Observer>> list;

    void erase(const std::shared_ptr<Observer>& observer) {
        std::erase(list, observer);
    }
};

}  // namespace detail

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The current observation must end first: overwriting the pointers alone would leave its
        // observer active in the list.
        reset();
        observers_ = std::move(other.observers_);
        observer_ = std::move(other.observer_);
    }
    return *this;
}

void Subscription::reset() {
    if (!observer_) return;
    observer_->active = false;
    // Once the store is gone the lock gives null, and clearing the flag is enough. observer_ must
    // still be set here, since erase() finds the entry by it.
    if (auto observers = observers_.lock()) observers->erase(observer_);
    observer_.reset();
    observers_.reset();
}

namespace {

Settings load(const std::filesystem::path& file) {
    try {
        if (!files::attributes(file).exists) return {};
        const Bytes bytes = files::readFile(file, UserDefaults::maxFileBytes);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (auto settings = decodeSettings(text)) return std::move(*settings);
    } catch (const Error<files::FileIssue>& e) {
        // The file may vanish between the check and the read; that too is an empty store. Other
        // file errors fall through to the rename, as does text that does not decode.
        if (e.code() == files::FileIssue::notFound) return {};
    }
    // Keep the unreadable file for a person to look at rather than overwrite it with the next change.
    std::error_code ignored;
    std::filesystem::rename(file, std::filesystem::path(file.string() + ".broken"), ignored);
    return {};
}

}  // namespace

// load() reads the member, because the parameter has been moved from by then; file_ must therefore
// stay declared before values_.
UserDefaults::UserDefaults(std::filesystem::path file, Poster poster)
    : file_(std::move(file)),
      poster_(std::move(poster)),
      values_(load(file_)),
      observers_(std::make_shared<detail::Observers>()) {}

UserDefaults::UserDefaults(const files::AppFolders& folders, Poster poster)
    : UserDefaults(folders.applicationSupport / fileName, std::move(poster)) {}

UserDefaults::~UserDefaults() = default;

std::optional<Value> UserDefaults::value(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool UserDefaults::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void UserDefaults::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    // The change is made on a copy so that values_ is untouched if commit() throws.
    Settings next = values_;
    next.insert_or_assign(std::string(key), std::move(value));
    commit(std::move(next), key);
}

void UserDefaults::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    Settings next = values_;
    next.erase(std::string(key));
    commit(std::move(next), key);
}

void UserDefaults::commit(Settings next, std::string_view key) {
    const std::string text = encodeSettings(next);
    // Refuse what could not be read back: the next launch would set the whole file aside.
    if (text.size() > maxFileBytes) throw Error<DefaultsIssue>(DefaultsIssue::tooLarge);
    // A bare file name has an empty parent path, which stands for the current folder.
    files::createFolders(file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path());
    files::writeAtomically(file_, text);
    // This must come before notify(), so that a callback run inline reads the new value.
    values_ = std::move(next);
    notify(key);
}

void UserDefaults::notify(std::string_view key) {
    // A copy: a callback run inline may subscribe or unsubscribe.
    const std::vector<std::shared_ptr<detail::Observer>> list = observers_->list;
    for (const auto& observer : list) {
        if (observer->key != key) continue;
        // The capture shares ownership, so the observer outlives its Subscription while the call
        // waits.
        poster_([observer] {
            if (observer->active) observer->callback();
        });
    }
}

Subscription UserDefaults::observe(std::string key, std::function<void()> callback) {
    auto observer = std::make_shared<detail::Observer>();
    observer->key = std::move(key);
    observer->callback = std::move(callback);
    observers_->list.push_back(observer);
    return Subscription(observers_, std::move(observer));
}

}  // namespace brindlery::platform::defaults
