#pragma once
// Where the program keeps its data. One root folder holds the platform's three well-known folders;
// tests build an AppFolders on a temporary root, the program builds it from its command line and
// environment.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brindlery::platform::files {

struct AppFolders {
    std::filesystem::path root;
    std::filesystem::path documents;           // the library file and the photos
    std::filesystem::path applicationSupport;  // settings, working files
    std::filesystem::path caches;              // anything that can be rebuilt

    bool operator==(const AppFolders&) const = default;

    // The folders under `root`, which must be absolute.
    static AppFolders at(const std::filesystem::path& root);

    // `--data <folder>` or `--data=<folder>` if given (a relative folder is taken from the current
    // one), else $XDG_DATA_HOME/brindlery when that is absolute, else $HOME/.local/share/brindlery.
    // Other arguments are left to their owners. Throws Error<FileIssue>(badDataFolder) when --data has
    // no value or no usable home is known.
    using Environment = std::function<std::optional<std::string>(std::string_view name)>;
    static AppFolders fromLaunch(std::span<const std::string_view> arguments, const Environment& environment);
    static AppFolders fromLaunch(int argc, char** argv);

    // Creates the root and the three folders (0700) if they are missing.
    void create() const;
};

}  // namespace brindlery::platform::files
