/*
 * Covers links in both directions. Outgoing ones are checked for scheme, length and form, then
 * handed to a spawner as a single argument, and the outcome is reported on the main queue.
 * Incoming ones travel from sendLink through a Unix socket to a listener, which checks them again
 * and posts them to an inbox that holds them until a handler exists. The tests also pin down the
 * folder and socket permissions, the one-listener rule, and the agreement between the desktop file
 * and the declared schemes.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../files/temp_folder.hpp"
#include "platform/base/error.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/system/link_inbox.hpp"
#include "platform/system/link_socket.hpp"
#include "platform/system/links.hpp"
#include "platform/system/system_issue.hpp"
#include "platform/system/url_opener.hpp"

namespace brindlery::platform::system {
namespace {

using runtime::Runtime;
using runtime::RuntimeOptions;

// Accepted by the inbox and the listener, which refuse even https. Outgoing links are checked
// against a wider list.
const std::vector<std::string> appSchemes{"ulvar-dressing-share-16", "rurevizazi"};

// Runs f and returns the code of the error it throws. When nothing is thrown it records a failure,
// so the badLink returned then cannot make a test pass by accident. Exceptions of other types pass
// through.
SystemIssue issueOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error<SystemIssue>& e) {
        return e.code();
    }
    ADD_FAILURE() << "no error";
    return SystemIssue::badLink;
}

TEST(Links, SchemeCheckTable) {
    struct Case {
        std::string url;
        std::optional<SystemIssue> issue;
    };
    const std::vector<Case> cases{
        {"https://open-meteo.com", std::nullopt},
        {"HTTPS://example.org/a b", std::nullopt},  // schemes ignore letter case
        {"mailto:a@b.ch", std::nullopt},
        {"ulvar-dressing-share-16://shortcut-result?x=1", std::nullopt},
        {"rurevizazi://oauth/complete", std::nullopt},
        {"shortcuts://x-callback-url/run-shortcut", SystemIssue::schemeRefused},
        {"file:///etc/passwd", SystemIssue::schemeRefused},
        {"javascript:alert(1)", SystemIssue::schemeRefused},
        {"", SystemIssue::badLink},
        {"-https://x", SystemIssue::badLink},       // could pass for an option
        {"/etc/passwd", SystemIssue::badLink},
        {"https://x\n--help", SystemIssue::badLink},
        {"https://x\x7f", SystemIssue::badLink},
        {"https://" + std::string(maxLinkBytes, 'a'), SystemIssue::linkTooLong},
    };
    auto allowed = outsideSchemes(Bundle{});
    for (const auto& c : cases) {
        if (c.issue) {
            // The text is cut to 60 characters so that the over-long case does not flood the
            // failure message.
            EXPECT_EQ(issueOf([&] { checkLink(c.url, allowed); }), *c.issue) << c.url.substr(0, 60);
        } else {
            EXPECT_NO_THROW(checkLink(c.url, allowed)) << c.url;
        }
    }
}

TEST(URLOpener, HandsTheLinkAsOneArgumentAndReportsOnTheMainQueue) {
    Runtime rt(RuntimeOptions::manualMode());
    RecordingSpawner spawner;
    URLOpener opener(rt.main(), spawner);
    // Holds a space, quotes, a semicolon and command substitutions, which a shell would split or
    // run. The recorded call must contain it unchanged as one element.
    const std::string hostile = "https://example.org/a b\"c';rm -rf ~;$(id)`x`";
    std::vector<bool> answers;
    EXPECT_TRUE(opener.open(hostile, [&](bool ok) { answers.push_back(ok); }));
    EXPECT_TRUE(answers.empty());  // only on the main queue
    rt.runUntilIdle();
    ASSERT_EQ(spawner.calls().size(), 1u);
    EXPECT_EQ(spawner.calls()[0], (std::vector<std::string>{"xdg-open", hostile}));
    EXPECT_EQ(answers, std::vector<bool>{true});

    spawner.setSucceeds(false);
    // This link passes the check and reaches the spawner, so the false answer reports the failed
    // start, not a refusal.
    opener.open("mailto:x@y.ch", [&](bool ok) { answers.push_back(ok); });
    rt.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST(URLOpener, RefusedSchemesNeverReachTheSpawner) {
    Runtime rt(RuntimeOptions::manualMode());
    RecordingSpawner spawner;
    URLOpener opener(rt.main(), spawner);
    std::vector<bool> answers;
    for (const char* url : {"shortcuts://x-callback-url/run-shortcut?name=a", "file:///etc/passwd", "--help", ""}) {
        // A refused link returns false at once and still calls its handler later from the queue:
        // four links, four false answers.
        EXPECT_FALSE(opener.open(url, [&](bool ok) { answers.push_back(ok); })) << url;
    }
    rt.runUntilIdle();
    EXPECT_TRUE(spawner.calls().empty());
    EXPECT_EQ(answers, std::vector<bool>(4, false));
}

TEST(URLOpener, PosixSpawnerPassesArgumentsUnchangedAndReportsExitStatus) {
    TempFolder tmp;
    const auto out = tmp / "argv";
    // sh receives the hostile text as $1 and writes it back verbatim: no shell ever parses it.
    const std::string hostile = "a b;\"c' $(touch " + (tmp / "pwned").string() + ")";
    PosixSpawner spawner;
    // Atomic because this thread only sleeps and polls, so the answer has to be written from
    // another one. The value -1 means no answer yet.
    std::atomic<int> result{-1};
    // After the -c script, "sh" becomes $0, the hostile text $1 and the output path $2. Printing
    // with %s adds no newline, so the file can be compared byte for byte.
    spawner.spawn({"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", hostile, out.string()},
        [&](bool ok) { result = ok ? 1 : 0; });
    // Waits at most 500 times 10ms, about five seconds, and leaves as soon as an answer arrives.
    for (int i = 0; i < 500 && result < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(result, 1);
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), hostile);
    EXPECT_FALSE(std::filesystem::exists(tmp / "pwned"));

    result = -1;
    spawner.spawn({"false"}, [&](bool ok) { result = ok ? 1 : 0; });
    for (int i = 0; i < 500 && result < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(result, 0);

    result = -1;
    // A program that cannot be started is reported through the callback as false, just like one
    // that exits with a failure, and not by an exception.
    spawner.spawn({"brindlery-no-such-program"}, [&](bool ok) { result = ok ? 1 : 0; });
    for (int i = 0; i < 500 && result < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(result, 0);
}

TEST(LinkInbox, LinksBeforeTheFirstHandlerWaitInOrder) {
    LinkInbox inbox(appSchemes);
    inbox.receive("ulvar-dressing-share-16://auth/callback?code=1");
    inbox.receive("rurevizazi://oauth/complete");
    // A refused link is not kept, so the handler set next receives just the two before it.
    EXPECT_EQ(issueOf([&] { inbox.receive("https://evil.example"); }), SystemIssue::schemeRefused);
    std::vector<std::string> got;
    auto token = inbox.onOpenURL([&](const std::string& u) { got.push_back(u); });
    EXPECT_EQ(got, (std::vector<std::string>{"ulvar-dressing-share-16://auth/callback?code=1", "rurevizazi://oauth/complete"}));
    inbox.receive("ulvar-dressing-share-16://shortcut-result?x=2");
    EXPECT_EQ(got.size(), 3u);
    // Ends the subscription: the link received next must not reach the old handler.
    token.reset();
    inbox.receive("rurevizazi://later");
    EXPECT_EQ(got.size(), 3u);
}

TEST(LinkInbox, LinkFolderNeedsAnAbsoluteRuntimeFolder) {
    auto env = [](std::optional<std::string> v) {
        return [v](std::string_view) { return v; };
    };
    EXPECT_EQ(linkFolder(env("/run/user/1000")), std::filesystem::path("/run/user/1000/brindlery"));
    EXPECT_EQ(issueOf([&] { linkFolder(env(std::nullopt)); }), SystemIssue::noRuntimeFolder);
    EXPECT_EQ(issueOf([&] { linkFolder(env("relative/dir")); }), SystemIssue::noRuntimeFolder);
    EXPECT_EQ(issueOf([&] { linkFolder(env("")); }), SystemIssue::noRuntimeFolder);
}

// The listener, a real socket in a temporary runtime folder, and the real main queue.
struct Channel {
    // Members are built in this order and destroyed in reverse. The runtime, inbox and list must
    // exist before the token and listener that use them, and the listener goes first at the end.
    TempFolder tmp;
    Runtime rt{RuntimeOptions::realMode(1)};
    LinkInbox inbox{appSchemes};
    std::vector<std::string> got;
    // The handler captures this, so a Channel must stay where it was built.
    observe::Token token = inbox.onOpenURL([this](const std::string& u) { got.push_back(u); });
    std::filesystem::path folder = tmp / "brindlery";
    // Links are handed over by posting a job through the queue's core, so the inbox and its
    // handler run on the main thread.
    LinkListener listener{folder, appSchemes,
        inbox.receiver([core = rt.main().core()](std::function<void()> job) { core->post(std::move(job)); }),
        std::chrono::milliseconds(300)};

    // Sends raw bytes and returns the answer line (empty when closed without one).
    std::string raw(const std::string& bytes) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, listener.socketPath().c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        std::size_t sent = 0;
        // A stream socket may take only part of the bytes per call, so sending continues from
        // where the last call stopped.
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a connection closed by the listener, as may happen with an
            // over-long line, into an error return. The default SIGPIPE would end the test
            // program.
            auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        std::string answer;
        char c;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n') answer.push_back(c);
        ::close(fd);
        return answer;
    }
};

TEST(LinkSocket, OpenHandsTheLinkToTheRunningProgram) {
    Channel ch;
    struct stat st{};
    ASSERT_EQ(::stat(ch.folder.c_str(), &st), 0);
    // Owner-only modes on the folder and the socket keep other users of the machine from
    // connecting.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(ch.listener.socketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string link = "ulvar-dressing-share-16://shortcut-result?answer=a%20b;c'\"";
    sendLink(ch.folder, link, appSchemes);
    // Delivery happens in a job on the main queue, so the loop has to be served before the link
    // shows up in got.
    EXPECT_TRUE(ch.rt.runUntil([&] { return !ch.got.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(ch.got, std::vector<std::string>{link});
}

TEST(LinkSocket, RefusesForeignSchemesOverLongLinesAndSilentPeers) {
    Channel ch;
    // Here sendLink refuses the link on the client side. The raw calls below skip that check and
    // reach the listener's own.
    EXPECT_EQ(issueOf([&] { sendLink(ch.folder, "https://example.org", appSchemes); }), SystemIssue::schemeRefused);
    // A client that skips its own check is refused by the program.
    EXPECT_EQ(ch.raw("https://example.org\n"), "refused");
    // The 13 characters before the letters push the link past maxLinkBytes, although its scheme is
    // allowed.
    EXPECT_EQ(ch.raw("rurevizazi://" + std::string(maxLinkBytes, 'a') + "\n"), "refused");
    EXPECT_EQ(ch.raw("rurevizazi://x\x01y\n"), "refused");
    EXPECT_EQ(ch.raw("rurevizazi://no-newline"), "");  // dropped after the read time-out
    // The channel still serves after all that.
    EXPECT_EQ(ch.raw("rurevizazi://oauth/complete\n"), "ok");
    EXPECT_TRUE(ch.rt.runUntil([&] { return !ch.got.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(ch.got, std::vector<std::string>{"rurevizazi://oauth/complete"});
}

TEST(LinkSocket, OneListenerPerFolderAndStaleSocketsAreReplaced) {
    TempFolder tmp;
    auto folder = tmp / "brindlery";
    auto drop = [](std::string) {};
    {
        LinkListener first(folder, appSchemes, drop);
        // The first listener is still alive in this scope, so the second must fail instead of
        // taking over its socket.
        EXPECT_EQ(issueOf([&] { LinkListener second(folder, appSchemes, drop); }), SystemIssue::alreadyRunning);
    }
    // The listener removes its socket file when destroyed, and a sender then gets notRunning.
    EXPECT_FALSE(std::filesystem::exists(folder / "links"));
    EXPECT_EQ(issueOf([&] { sendLink(folder, "rurevizazi://x", appSchemes); }), SystemIssue::notRunning);

    // A socket file left by a program that crashed.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, (folder / "links").c_str());
    // Binding creates the file, and closing the descriptor does not remove it. That leaves a path
    // nobody listens on, which the next listener must replace because binding to an existing path
    // fails.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);
    EXPECT_NO_THROW(LinkListener again(folder, appSchemes, drop));
}

TEST(LinkSocket, RefusesAFolderThatIsNotOurs) {
    TempFolder tmp;
    auto target = tmp / "elsewhere";
    std::filesystem::create_directory(target);
    std::filesystem::create_directory_symlink(target, tmp / "brindlery");
    // The link points to an ordinary directory, yet it is refused: the folder itself must not be a
    // symbolic link.
    EXPECT_EQ(issueOf([&] { LinkListener l(tmp / "brindlery", appSchemes, [](std::string) {}); }), SystemIssue::channelFailed);

    // A loose mode on our own folder is tightened.
    auto loose = tmp / "loose";
    std::filesystem::create_directory(loose);
    ::chmod(loose.c_str(), 0755);
    LinkListener l(loose, appSchemes, [](std::string) {});
    struct stat st{};
    ::stat(loose.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Bundle, DesktopFileRegistersExactlyTheDeclaredSchemes) {
    const char* source = std::getenv("BRINDLERY_SOURCE_DIR");
    // Stops here when the variable is unset, since a path cannot be built from a null pointer.
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::filesystem::path(source) / "resources" / "brindlery.desktop");
    ASSERT_TRUE(in);
    std::string line, mime, exec;
    while (std::getline(in, line)) {
        // Searching with rfind at position 0 tests for a prefix, and 9 is the length of
        // "MimeType=". If a key appears twice, the last line wins.
        if (line.rfind("MimeType=", 0) == 0) mime = line.substr(9);
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    }
    std::string expected;
    // Each scheme adds one entry with its closing semicolon, in the order of urlSchemes, so a
    // reordered or extra entry in the desktop file fails the comparison.
    for (const auto& s : Bundle{}.urlSchemes) expected += "x-scheme-handler/" + s + ";";
    EXPECT_EQ(mime, expected);
    EXPECT_EQ(exec, "brindlery --open %u");
    EXPECT_EQ(Bundle{}.bundleIdentifier(), std::optional<std::string>("ch.brindlery.app"));
    Bundle unnamed;
    // An empty identifier is reported as absent, not as an empty string.
    unnamed.identifier.clear();
    EXPECT_EQ(unnamed.bundleIdentifier(), std::nullopt);
}

}  // namespace
}  // namespace brindlery::platform::system
