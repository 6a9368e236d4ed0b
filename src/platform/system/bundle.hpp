#pragma once
// What the program says about itself: its identifier (the prefix of keychain services and of the
// background task), the URL schemes it declares, and its resource folder.
//
// The identifier is a setting: `Bundle::main()` starts from the defaults below and the program may
// replace it once at start-up. An empty identifier means "unavailable"; callers have their own
// fallback words for that case.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlery::platform::system {

inline constexpr std::string_view defaultBundleIdentifier = "ch.brindlery.app";
// The schemes the program declares: Shortcut results and the account's e-mail link, then the
// completion of the browser sign-ins. resources/brindlery.desktop registers the same list.
inline constexpr std::string_view shareScheme = "ulvar-dressing-share-16";
inline constexpr std::string_view signInCompletionScheme = "rurevizazi";

struct Bundle {
    std::string identifier{defaultBundleIdentifier};
    std::vector<std::string> urlSchemes{std::string(shareScheme), std::string(signInCompletionScheme)};
    std::filesystem::path resources;

    bool operator==(const Bundle&) const = default;

    std::optional<std::string> bundleIdentifier() const {
        if (identifier.empty()) return std::nullopt;
        return identifier;
    }

    // The process-wide bundle. Thread-safe; `setMain` is meant for start-up and tests.
    static Bundle main();
    static void setMain(Bundle bundle);
};

}  // namespace brindlery::platform::system
