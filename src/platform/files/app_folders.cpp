/*
 * Works out where the application keeps its data and names three folders below that one root. The
 * root comes from the command line if given there, else from XDG_DATA_HOME, else from HOME, and a
 * launch that yields no usable root throws badDataFolder. Working out the paths creates nothing;
 * that is a separate call.
 */
#include "platform/files/app_folders.hpp"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/base/error.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"

namespace brindlery::platform::files {

namespace fs = std::filesystem;

AppFolders AppFolders::at(const fs::path& root) {
    if (!root.is_absolute()) throw Error<FileIssue>(FileIssue::badDataFolder, root.string());
    // This works on the text alone, so "/srv/x/../d" becomes "/srv/d" without following symbolic
    // links.
    fs::path clean = root.lexically_normal();
    // "/srv/d/" and "/srv/d" are the same root.
    if (!clean.has_filename() && clean.has_relative_path()) clean = clean.parent_path();
    return AppFolders{clean, clean / "Documents", clean / "Application Support", clean / "Caches"};
}

// Arguments other than the flag are passed over, and the last folder given wins.
AppFolders AppFolders::fromLaunch(std::span<const std::string_view> arguments, const Environment& environment) {
    static constexpr std::string_view flag = "--data";
    std::optional<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument == flag) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                throw Error<FileIssue>(FileIssue::badDataFolder, "--data sans dossier");
            // The index moves past the value so that it is not read as an argument itself.
            given = std::string(arguments[++i]);
        } else if (argument.substr(0, flag.size() + 1) == "--data=") {
            if (argument.size() == flag.size() + 1)
                throw Error<FileIssue>(FileIssue::badDataFolder, "--data sans dossier");
            given = std::string(argument.substr(flag.size() + 1));
        }
    }
    if (given) {
        if (given->find('\0') != std::string::npos) throw Error<FileIssue>(FileIssue::badDataFolder, "--data");
        std::error_code ec;
        // A relative folder is accepted here, unlike in the environment, and resolved against the
        // working directory: "data" started from /srv gives /srv/data.
        fs::path absolute = fs::absolute(*given, ec);
        if (ec) throw Error<FileIssue>(FileIssue::badDataFolder, ec.message());
        return at(absolute);
    }
    // The XDG rules ignore a relative value, as it would depend on where the program was started.
    if (auto xdg = environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
        return at(fs::path(*xdg) / "brindlery");
    if (auto home = environment("HOME"); home && fs::path(*home).is_absolute())
        return at(fs::path(*home) / ".local" / "share" / "brindlery");
    throw Error<FileIssue>(FileIssue::badDataFolder, "ni XDG_DATA_HOME ni HOME");
}

AppFolders AppFolders::fromLaunch(int argc, char** argv) {
    std::vector<std::string_view> arguments;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return fromLaunch(arguments, [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a view does not guarantee, hence the copy.
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

void AppFolders::create() const {
    createFolders(documents);
    createFolders(applicationSupport);
    createFolders(caches);
}

}  // namespace brindlery::platform::files
