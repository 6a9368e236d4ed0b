/*
 * Checks two kinds of input that decide where files go: single file names, and the launch settings
 * that choose the data folder. Name cases run through one table and then through childPath, which
 * must refuse a name that is not bare. Folder cases pass arguments and a made-up environment to
 * fromLaunch, so results do not depend on the variables of the machine. The last test creates the
 * folders on disk and checks their permissions.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/base/error.hpp"
#include "platform/files/app_folders.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/file_names.hpp"
#include "platform/files/files.hpp"
#include "temp_folder.hpp"

using namespace brindlery;
using namespace brindlery::platform::files;
namespace fs = std::filesystem;

TEST(BareFileName, AcceptsOneComponentOnly) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view name;
        bool bare;
    };
    // The length limit sits between these two: 255 bytes pass and 256 do not.
    const std::string longest(255, 'a');
    const std::string tooLong(256, 'a');
    // The views in this table point into the two strings above, which must outlive it. The name
    // with an embedded zero byte needs the sv suffix, because a plain literal would be measured
    // only up to "photo".
    const Case cases[] = {
        {"4F1C2B9A-0000-4000-8000-000000000000.png", true},
        {"...", true},
        {".hidden", true},
        {"été.jpg", true},
        {longest, true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/etc", false},
        {"../x", false},
        {"photo\0.png"sv, false},
        {tooLong, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isBareFileName(c.name), c.bare) << c.name;

    EXPECT_EQ(childPath("/data/Photos", "a.png"), fs::path("/data/Photos/a.png"));
    EXPECT_THROW(childPath("/data/Photos", ".."), Error<FileIssue>);
}

namespace {

// The map is captured by value, so the returned function stays valid after this call. An absent
// name gives nullopt, while a variable set to "" gives an empty string.
AppFolders::Environment env(std::map<std::string, std::string> values) {
    return [values](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

AppFolders launch(std::vector<std::string_view> args, std::map<std::string, std::string> values) {
    return AppFolders::fromLaunch(args, env(std::move(values)));
}

}  // namespace

TEST(AppFolders, RootFromDataFlagThenXdgThenHome) {
    const AppFolders expected{"/srv/d", "/srv/d/Documents", "/srv/d/Application Support", "/srv/d/Caches"};
    // The flag wins over XDG_DATA_HOME and its folder is used as it stands. The environment cases
    // below get "brindlery" appended.
    EXPECT_EQ(launch({"--data", "/srv/d"}, {{"XDG_DATA_HOME", "/x"}}), expected);
    // The flag may follow other arguments or use the "=" form, and the trailing slash must vanish
    // for the paths to match.
    EXPECT_EQ(launch({"--port", "1", "--data=/srv/d/"}, {}), expected);
    EXPECT_EQ(launch({}, {{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/u"}}).root, fs::path("/x/brindlery"));
    // A relative XDG value does not count.
    EXPECT_EQ(launch({}, {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}}).root,
              fs::path("/home/u/.local/share/brindlery"));
    // Unlike a relative XDG value, a relative flag counts and is resolved against the current
    // folder.
    EXPECT_EQ(launch({"--data", "here"}, {}).root, (fs::current_path() / "here").lexically_normal());
}

TEST(AppFolders, UnusableLaunchSettingsAreClearErrors) {
    // HOME is usable in all three cases, so falling back to it silently would be possible. A flag
    // without a folder must be an error instead.
    for (auto args : {std::vector<std::string_view>{"--data"}, {"--data="}, {"--data", ""}}) {
        try {
            launch(args, {{"HOME", "/home/u"}});
            ADD_FAILURE();
        } catch (const Error<FileIssue>& e) {
            EXPECT_EQ(e.code(), FileIssue::badDataFolder);
            EXPECT_EQ(std::string(e.what()), "Le dossier de données indiqué n’est pas utilisable : --data sans dossier");
        }
    }
    EXPECT_THROW(launch({}, {}), Error<FileIssue>);
    // An empty HOME is treated like a missing one.
    EXPECT_THROW(launch({}, {{"HOME", ""}}), Error<FileIssue>);
}

TEST(AppFolders, CreateMakesOwnerOnlyFolders) {
    TempFolder dir;
    // The root does not exist yet either, so create has to make it along with the three folders
    // inside.
    AppFolders folders = AppFolders::at(dir / "root");
    folders.create();
    for (const fs::path& p : {folders.root, folders.documents, folders.applicationSupport, folders.caches}) {
        EXPECT_TRUE(attributes(p).isDirectory) << p;
        EXPECT_EQ(fs::status(p).permissions(), fs::perms::owner_all) << p;
    }
}
