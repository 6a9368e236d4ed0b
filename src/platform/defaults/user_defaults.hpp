#pragma once
// The user-defaults store: typed settings under dotted keys, persisted as one JSON file written
// atomically, with per-key change observation.
//
// The store lives on the main queue and takes no locks. A change is written to disk before it is
// kept in memory, so a failed write (thrown to the caller) leaves the store as it was. Observers are
// called through the injected poster, never from inside set() or remove() themselves.

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/defaults/value.hpp"
#include "platform/files/app_folders.hpp"

namespace brindlery::platform::defaults {

namespace detail {
struct Observers;
struct Observer;
}  // namespace detail

// Keeps an observation alive; destroying it (or reset()) stops the callbacks, including ones
// already posted but not yet run.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset();

private:
    friend class UserDefaults;
    Subscription(std::weak_ptr<detail::Observers> observers, std::shared_ptr<detail::Observer> observer)
        : observers_(std::move(observers)), observer_(std::move(observer)) {}

    std::weak_ptr<detail::Observers> observers_;
    std::shared_ptr<detail::Observer> observer_;
};

class UserDefaults {
public:
    using Poster = std::function<void(std::function<void()>)>;

    static constexpr std::string_view fileName = "defaults.json";
    // Settings are small; a file beyond this is not ours and is set aside like a broken one.
    static constexpr std::size_t maxFileBytes = 4u << 20;

    // Loads `file`. A file that cannot be read or understood is renamed "<file>.broken" and the store
    // starts empty; a missing file is an empty store.
    UserDefaults(std::filesystem::path file, Poster poster);
    // The store of the program: "defaults.json" in the Application Support folder.
    UserDefaults(const files::AppFolders& folders, Poster poster);

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;
    ~UserDefaults();

    // T is bool, int, std::int64_t, double, std::string, Bytes, StringArray or Dictionary.
    // An Int that does not fit an `int` reads as wrongType for get<int>.
    template <class T>
    Read<T> get(std::string_view key) const;

    std::optional<Value> value(std::string_view key) const;
    bool has(std::string_view key) const;

    // Writes the file with the change, then keeps it and notifies the key's observers. Setting the
    // value already stored changes nothing and notifies no one. Throws Error<FileIssue> or
    // Error<DefaultsIssue>, leaving the store unchanged.
    void set(std::string_view key, Value value);
    void remove(std::string_view key);

    Subscription observe(std::string key, std::function<void()> callback);

    const std::filesystem::path& file() const { return file_; }

private:
    void commit(std::map<std::string, Value, std::less<>> next, std::string_view key);
    void notify(std::string_view key);

    std::filesystem::path file_;
    Poster poster_;
    std::map<std::string, Value, std::less<>> values_;
    std::shared_ptr<detail::Observers> observers_;
};

template <class T>
Read<T> UserDefaults::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if constexpr (std::is_same_v<T, int>) {
        const auto* stored = std::get_if<std::int64_t>(&it->second);
        if (stored == nullptr || *stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max())
            return {Presence::wrongType, std::nullopt};
        return {Presence::present, static_cast<int>(*stored)};
    } else {
        static_assert(std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
                          std::is_same_v<T, std::string> || std::is_same_v<T, Bytes> ||
                          std::is_same_v<T, StringArray> || std::is_same_v<T, Dictionary>,
                      "not a settings type");
        const auto* stored = std::get_if<T>(&it->second);
        if (stored == nullptr) return {Presence::wrongType, std::nullopt};
        return {Presence::present, *stored};
    }
}

}  // namespace brindlery::platform::defaults
