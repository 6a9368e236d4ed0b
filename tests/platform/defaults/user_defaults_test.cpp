/*
 * Checks a typed key-value store kept in a JSON file: what survives a reload, how reads report
 * absent or mistyped values, when observers are told, and what happens when writing or loading
 * fails. Persistence is tested by opening a second store on the same folder, sometimes while the
 * first is still alive, since a change is on disk once set() returns. Observer callbacks go
 * through a poster given to the store, which lets a test run them at once or hold them in a queue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>

#include "platform/base/error.hpp"
#include "platform/defaults/defaults_issue.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"

using namespace brindlery;
using namespace brindlery::platform;
using namespace brindlery::platform::defaults;
namespace fs = std::filesystem;

namespace {

// Owns a uniquely named folder and deletes it with its contents at the end of the scope.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "brindlery-defaults-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and path_ is taken
        // only afterwards. Without a folder no test could run, hence the abort.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code form keeps remove_all from reporting a failed deletion by an exception,
        // which would end the program if it left the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Collects posted callbacks so that tests decide when the "main queue" runs.
struct Queue {
    std::deque<std::function<void()>> pending;
    UserDefaults::Poster poster() {
        // Captures this, so the Queue must stay in place and outlive any store that may still post
        // to it. The tests declare it before the store for that reason.
        return [this](std::function<void()> f) { pending.push_back(std::move(f)); };
    }
    void run() {
        while (!pending.empty()) {
            // Taken out of the queue before being called, so a callback may post another one; the
            // loop runs that one too.
            auto f = std::move(pending.front());
            pending.pop_front();
            f();
        }
    }
};

// Runs callbacks straight away, inside the call that posts them. Used where no observer is
// involved.
UserDefaults::Poster inlinePoster() {
    return [](std::function<void()> f) { f(); };
}

class UserDefaultsTest : public ::testing::Test {
protected:
    // Order matters: folders is built from dir and file from folders, and members are initialised
    // in the order they are declared. Each test gets a new fixture, hence an empty folder of its
    // own.
    TempFolder dir;
    files::AppFolders folders = files::AppFolders::at(dir.path() / "data");
    fs::path file = folders.applicationSupport / "defaults.json";
};

}  // namespace

TEST_F(UserDefaultsTest, EveryTypeSurvivesAReload) {
    Dictionary shortcut{{"name", std::string("Ulvar Claude")}, {"enabled", true},
                        {"when", 1.5}, {"count", std::int64_t{3}}, {"tags", StringArray{"a"}}, {"raw", Bytes{0, 255}}};
    {
        // The inner scope ends this store before the second one is opened, so the values below can
        // only come from the file.
        UserDefaults store(folders, inlinePoster());
        store.set("Ulvar.hasEntered", true);
        store.set("Morvel.mode", 2);
        store.set("big", std::int64_t{1} << 60);
        store.set("ratio", 0.1);
        // A whole number stored as a double must not come back as an integer.
        store.set("whole", 3.0);
        // JSON has no number for infinity, so this value needs a form of its own in the file.
        store.set("inf", -HUGE_VAL);
        store.set("eldro.studio.preferred", "local");
        store.set("miroir.apparence", Bytes{'{', '}', 0, 0xFF});
        store.set("list", StringArray{"é", "", "b"});
        store.set("ulvar.shortcut.claude", shortcut);
        store.set("empty", std::string());
    }
    EXPECT_TRUE(fs::exists(file));
    UserDefaults store(folders, inlinePoster());
    EXPECT_EQ(store.get<bool>("Ulvar.hasEntered").value, true);
    EXPECT_EQ(store.get<int>("Morvel.mode").value, 2);
    EXPECT_EQ(store.get<std::int64_t>("big").value, std::int64_t{1} << 60);
    EXPECT_EQ(store.get<double>("ratio").value, 0.1);
    EXPECT_EQ(store.get<double>("whole").value, 3.0);
    EXPECT_EQ(store.get<double>("inf").value, -HUGE_VAL);
    EXPECT_EQ(store.get<std::string>("eldro.studio.preferred").value, "local");
    EXPECT_EQ(store.get<Bytes>("miroir.apparence").value, (Bytes{'{', '}', 0, 0xFF}));
    EXPECT_EQ(store.get<StringArray>("list").value, (StringArray{"é", "", "b"}));
    EXPECT_EQ(store.get<Dictionary>("ulvar.shortcut.claude").value, shortcut);
    // Checks presence, because an empty text is easily confused with a missing one.
    EXPECT_EQ(store.get<std::string>("empty").presence, Presence::present);
}

TEST_F(UserDefaultsTest, AbsentIsToldApartFromWrongType) {
    UserDefaults store(folders, inlinePoster());
    store.set("flag", true);
    store.set("n", 1);
    store.set("x", 1.0);
    store.set("huge", std::int64_t{1} << 40);

    // A default-built Read stands for an absent key: no value, and not a wrong type either.
    EXPECT_EQ(store.get<int>("missing"), Read<int>{});
    EXPECT_EQ(store.get<int>("missing").valueOr(1320), 1320);
    // No conversions between types, in either direction.
    EXPECT_TRUE(store.get<int>("flag").isWrongType());
    EXPECT_TRUE(store.get<bool>("n").isWrongType());
    EXPECT_TRUE(store.get<double>("n").isWrongType());
    EXPECT_TRUE(store.get<int>("x").isWrongType());
    EXPECT_TRUE(store.get<std::string>("n").isWrongType());
    EXPECT_EQ(store.get<bool>("n").valueOr(true), true);
    // Stored as an Int but beyond `int`.
    EXPECT_TRUE(store.get<int>("huge").isWrongType());
    EXPECT_EQ(store.get<std::int64_t>("huge").value, std::int64_t{1} << 40);
    // A plain C string is a text, not a Bool.
    store.set("s", "texte");
    EXPECT_EQ(store.get<std::string>("s").value, "texte");
}

TEST_F(UserDefaultsTest, HasAndRemovePersist) {
    {
        UserDefaults store(folders, inlinePoster());
        store.set("a", 1);
        store.set("b", 2);
        EXPECT_TRUE(store.has("a"));
        store.remove("a");
        // Removing a key that was never stored is allowed and does nothing.
        store.remove("never");
        EXPECT_FALSE(store.has("a"));
        EXPECT_EQ(store.value("a"), std::nullopt);
    }
    UserDefaults store(folders, inlinePoster());
    EXPECT_FALSE(store.has("a"));
    // An int is stored as a 64-bit integer, so the raw value has to be compared with that type.
    EXPECT_EQ(store.value("b"), Value(std::int64_t{2}));
}

TEST_F(UserDefaultsTest, ObserversHearOnlyTheirKeyThroughThePoster) {
    Queue queue;
    UserDefaults store(folders, queue.poster());
    int mode = 0, other = 0;
    // The subscription must be kept in a variable: the callback lasts only as long as it does.
    Subscription a = store.observe("Morvel.mode", [&] { ++mode; });
    Subscription b = store.observe("eldro.ia.update", [&] { ++other; });

    store.set("Morvel.mode", 1);
    EXPECT_EQ(mode, 0);  // never called from inside set()
    queue.run();
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(other, 0);

    store.set("Morvel.mode", 1);  // same value: no change
    queue.run();
    EXPECT_EQ(mode, 1);
    // From mode = 1, the change of type counts once and the first remove once more, giving 3. The
    // second remove finds nothing and stays silent.
    store.set("Morvel.mode", 1.0);  // same number, other type: a change
    store.remove("Morvel.mode");
    store.remove("Morvel.mode");
    queue.run();
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(other, 0);
}

TEST_F(UserDefaultsTest, DroppedSubscriptionStopsEvenAlreadyPostedCallbacks) {
    Queue queue;
    UserDefaults store(folders, queue.poster());
    int calls = 0;
    {
        Subscription kept = store.observe("k", [&] { ++calls; });
        // Moving hands the registration over: the callback still fires once for the next change,
        // and the emptied object must not end it.
        Subscription moved = std::move(kept);
        store.set("k", 1);
        queue.run();
        EXPECT_EQ(calls, 1);
        store.set("k", 2);  // posted, then the subscription goes away before the queue runs
    }
    queue.run();
    EXPECT_EQ(calls, 1);

    // A subscription may outlive its store.
    Subscription late;
    {
        // This constructor takes the file path itself, so the store does not share defaults.json
        // with the one above.
        UserDefaults temporary(dir.path() / "other.json", queue.poster());
        late = temporary.observe("k", [&] { ++calls; });
    }
    // Must cope with the store being gone already.
    late.reset();
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheStoreAsItWas) {
    Queue queue;
    UserDefaults store(folders, queue.poster());
    store.set("k", 1);
    int calls = 0;
    Subscription s = store.observe("k", [&] { ++calls; });
    // The folder turned into a file: nothing can be written there any more.
    fs::remove_all(folders.applicationSupport);
    files::writeAtomically(folders.applicationSupport, std::string_view("x"));
    // The write has to succeed before the change counts: after the throw the old value 1 is still
    // read and no callback has been posted.
    EXPECT_THROW(store.set("k", 2), Error<files::FileIssue>);
    EXPECT_EQ(store.get<int>("k").value, 1);
    queue.run();
    EXPECT_EQ(calls, 0);
}

TEST_F(UserDefaultsTest, RefusesWhatCouldNotBeReadBack) {
    UserDefaults store(folders, inlinePoster());
    // \xC3 opens a two-byte UTF-8 character, but ( cannot continue it. Keys are held to the same
    // rule as values, as the next line shows.
    EXPECT_THROW(store.set("bad", std::string("\xC3(")), Error<DefaultsIssue>);
    EXPECT_THROW(store.set(std::string_view("\xFF"), 1), Error<DefaultsIssue>);
    // Bytes are written as base64, which adds a third, so this value alone would push the file
    // over the limit, and an oversized file is set aside at the next load.
    EXPECT_THROW(store.set("huge", Bytes(UserDefaults::maxFileBytes, 0)), Error<DefaultsIssue>);
    EXPECT_FALSE(store.has("bad"));
    EXPECT_FALSE(store.has("huge"));
    store.set("fine", 1);
    UserDefaults reloaded(folders, inlinePoster());
    EXPECT_EQ(reloaded.get<int>("fine").value, 1);
}

TEST_F(UserDefaultsTest, BrokenFileIsSetAsideAndStoreStartsEmpty) {
    // One bad entry is enough to reject the whole file. The integer marked as beyond Int is 2^63,
    // one more than the largest 64-bit signed value.
    const std::string brokenFiles[] = {
        "{not json",
        "[]",
        R"({"k": 1})",                                // untagged
        R"({"k": {"int": 1.5}})",                     // wrong content for the tag
        R"({"k": {"int": 9223372036854775808}})",     // beyond Int
        R"({"k": {"double": 1}})",                    // an integer is not a Double
        R"({"k": {"double": "nan"}})",
        R"({"k": {"bool": 1}})",
        R"({"k": {"data": "Zg="}})",                  // bad base64
        R"({"k": {"strings": ["a", 1]}})",
        R"({"k": {"int": 1, "bool": true}})",         // two tags
        R"({"k": {"colour": "red"}})",                // unknown tag
        R"({"k": {"dictionary": {"a": {"dictionary": {}}}}})",
        "{\"k\": {\"string\": \"\xC3(\"}}",
        "",
    };
    for (const std::string& text : brokenFiles) {
        files::createFolders(folders.applicationSupport);
        files::writeAtomically(file, text);
        UserDefaults store(folders, inlinePoster());
        EXPECT_FALSE(store.has("k")) << text;
        EXPECT_FALSE(fs::exists(file)) << text;
        // The rejected text must be kept byte for byte under the .broken name, replacing the one
        // left by the previous pass.
        EXPECT_EQ(textOf(files::readFile(file.string() + ".broken", 1000)), text);
        // The next change starts a fresh file.
        store.set("after", true);
        EXPECT_TRUE(UserDefaults(folders, inlinePoster()).has("after"));
        fs::remove(file);
    }
}

TEST_F(UserDefaultsTest, OversizedOrUnreadableFileIsSetAside) {
    files::createFolders(folders.applicationSupport);
    files::writeAtomically(file, std::string(UserDefaults::maxFileBytes + 1, ' '));
    {
        UserDefaults store(folders, inlinePoster());
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(fs::exists(file.string() + ".broken"));
    }
    // The name is free because the store above moved the file away. A folder there cannot be read
    // as a file, yet the constructor must not throw and the store starts empty.
    fs::create_directory(file);
    UserDefaults store(folders, inlinePoster());
    EXPECT_FALSE(store.has("k"));
}

TEST_F(UserDefaultsTest, WellFormedFileWrittenByHandIsRead) {
    files::createFolders(folders.applicationSupport);
    files::writeAtomically(file, std::string_view(R"({
        "ulvar.circle.link.1": {"data": "eyJ9"},
        "Morvel.planning.scheduled": {"dictionary": {"A": {"double": 1.0e9}}},
        "n": {"int": -4},
        "nan": {"double": "NaN"}
    })"));
    UserDefaults store(folders, inlinePoster());
    // eyJ9 is base64 for the three bytes {"} and must come back as bytes, not as parsed JSON.
    EXPECT_EQ(store.get<Bytes>("ulvar.circle.link.1").value, bytesOf("{\"}"));
    EXPECT_EQ(store.get<Dictionary>("Morvel.planning.scheduled").value, (Dictionary{{"A", 1.0e9}}));
    EXPECT_EQ(store.get<int>("n").value, -4);
    // NaN never equals itself, so EXPECT_EQ could not be used. The spelling counts: NaN is read,
    // while nan makes the file broken in the test above.
    EXPECT_TRUE(std::isnan(*store.get<double>("nan").value));
}
