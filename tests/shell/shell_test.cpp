#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <regex>
#include <string>

#include <httplib.h>

#include "design/palette.hpp"
#include "platform/runtime/runtime.hpp"
#include "shell/html.hpp"
#include "shell/icons.hpp"
#include "shell/shell.hpp"
#include "ui/symbols.hpp"

namespace brindlery::shell {
namespace {

using namespace ui;

class Counter : public View {
public:
    int count = 0;
    Node body(Context&) override {
        return VStack({
                          Text("Compteur " + std::to_string(count)).id("count").foreground(design::Palette::ink()),
                          Button("Ajouter", [this] { ++count; }).id("add"),
                          SystemImage("hanger"),
                          SystemImage("pas.une.icone"),
                          PhotoImage("chemise bleue.jpg"),
                      })
            .background(design::Palette::paper());
    }
};

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("shell-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder / "photos");
        std::ofstream(folder / "photos" / "shirt.jpg") << "JPEGDATA";
        std::ofstream(folder / "secret.txt") << "secret";
        std::filesystem::create_symlink(folder / "secret.txt", folder / "photos" / "link.jpg");
        ShellOptions options;
        options.photos = folder / "photos";
        shell = std::make_unique<Shell>(window, [this](std::function<void()> job) { rt.post(std::move(job)); },
                                        options);
        shell->start();
        cookie = std::string(tokenCookie) + "_" + std::to_string(shell->port()) + "=" + shell->token();
    }
    void TearDown() override {
        shell.reset();
        std::filesystem::remove_all(folder);
    }

    // Runs `request` on another thread while this one serves the main queue, as the program does.
    template <class F>
    auto call(F request) {
        auto future = std::async(std::launch::async, std::move(request));
        shell->run(rt.main(), [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return future.get();
    }

    httplib::Headers authed(httplib::Headers extra = {}) {
        extra.emplace("Cookie", cookie);
        return extra;
    }

    httplib::Client client() {
        httplib::Client c("127.0.0.1", shell->port());
        c.set_read_timeout(5, 0);
        return c;
    }

    std::string buttonHandle(const std::string& html) {
        std::smatch m;
        EXPECT_TRUE(std::regex_search(html, m, std::regex(R"re(data-h="([^"]+)" data-id="add")re")));
        return m[1];
    }

    platform::runtime::Runtime rt{platform::runtime::RuntimeOptions::realMode(1)};
    Counter root;
    Window window{root};
    std::filesystem::path folder;
    std::unique_ptr<Shell> shell;
    std::string cookie;
};

TEST_F(ShellTest, TokenIsRequiredThenKeptInAStrictCookie) {
    EXPECT_EQ(call([&] { return client().Get("/")->status; }), 403);
    EXPECT_EQ(call([&] { return client().Get("/?token=wrong")->status; }), 403);
    EXPECT_EQ(call([&] { return client().Get("/render")->status; }), 403);

    auto res = call([&] { return client().Get("/?token=" + shell->token()); });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 303);
    EXPECT_EQ(res->get_header_value("Location"), "/");
    const std::string setCookie = res->get_header_value("Set-Cookie");
    EXPECT_NE(setCookie.find(shell->token()), std::string::npos);
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);

    auto page = call([&] { return client().Get("/", authed()); });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Compteur 0"), std::string::npos);
    EXPECT_NE(shell->url().find("http://127.0.0.1:" + std::to_string(shell->port()) + "/?token="), std::string::npos);
}

TEST_F(ShellTest, HostMustNameThisServer) {
    const std::string port = std::to_string(shell->port());
    struct Case { std::string host; int status; };
    for (const auto& c : {Case{"evil.example:" + port, 403}, Case{"127.0.0.1:1", 403}, Case{"127.0.0.1", 403},
                          Case{"localhost:" + port, 200}, Case{"127.0.0.1:" + port, 200}}) {
        auto status = call([&] { return client().Get("/render", authed({{"Host", c.host}}))->status; });
        EXPECT_EQ(status, c.status) << c.host;
    }
}

TEST_F(ShellTest, EventsNeedPostAndTheShellHeader) {
    const std::string html = shell->html();
    const std::string tap = R"({"kind":"tap","handle":")" + buttonHandle(html) + R"("})";
    EXPECT_EQ(call([&] { return client().Post("/event", authed(), tap, "application/json")->status; }), 403);
    EXPECT_EQ(call([&] { return client().Get("/event", authed({{eventHeader, "1"}}))->status; }), 405);
    EXPECT_EQ(call([&] { return client().Post("/event", authed({{eventHeader, "0"}}), tap, "application/json")->status; }), 403);
    EXPECT_EQ(root.count, 0);

    struct Case { std::string body; int status; };
    for (const auto& c : {Case{"pas du json", 400}, Case{R"({"kind":"tap"})", 400},
                          Case{R"({"kind":"pick","handle":"0v","value":-1})", 400},
                          Case{R"({"kind":"voler","handle":"0v"})", 400},
                          Case{R"({"kind":"tap","handle":"0/99x"})", 409}, Case{R"({"kind":"dismiss"})", 409}}) {
        auto res = call([&] { return client().Post("/event", authed({{eventHeader, "1"}}), c.body, "application/json"); });
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.body;
        EXPECT_FALSE(res->body.empty());  // a French sentence, never an empty error
    }
}

TEST_F(ShellTest, TapChangesTheRender) {
    const std::string tap = R"({"kind":"tap","handle":")" + buttonHandle(shell->html()) + R"("})";
    const auto before = shell->version();
    auto res = call([&] { return client().Post("/event", authed({{eventHeader, "1"}}), tap, "application/json"); });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("Compteur 1"), std::string::npos);
    EXPECT_EQ(res->get_header_value("X-Brindlery-Version"), std::to_string(shell->version()));
    EXPECT_GT(shell->version(), before);
    EXPECT_EQ(root.count, 1);
}

TEST_F(ShellTest, PhotosOnlyByBareNameFromThePhotoFolder) {
    struct Case { std::string path; int status; };
    for (const auto& c : {Case{"/photo/..%2Fsecret.txt", 403}, Case{"/photo/../secret.txt", 403},
                          Case{"/photo/%2E%2E", 403}, Case{"/photo/link.jpg", 404}, Case{"/photo/absent.jpg", 404}}) {
        auto res = call([&] { return client().Get(c.path, authed()); });
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        EXPECT_EQ(res->body.find("secret"), std::string::npos);
    }
    auto ok = call([&] { return client().Get("/photo/shirt.jpg", authed()); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "JPEGDATA");
    EXPECT_EQ(ok->get_header_value("Content-Type"), "image/jpeg");
}

TEST_F(ShellTest, EventStreamAnnouncesANewRender) {
    const auto start = shell->version();
    std::atomic<bool> sawFirst = false;
    auto stream = std::async(std::launch::async, [&] {
        std::string seen;
        std::string wanted = "data: " + std::to_string(start + 1) + "\n";
        client().Get("/events", authed(), [&](const char* data, std::size_t n) {
            seen.append(data, n);
            if (seen.find("data: " + std::to_string(start) + "\n") != std::string::npos) sawFirst = true;
            return seen.find(wanted) == std::string::npos;
        });
        return seen;
    });
    shell->run(rt.main(), [&] { return sawFirst.load(); });
    // A change that is not an event: the view changes and the window is told from the main queue.
    rt.post([&] {
        root.count = 41;
        window.invalidate();
    });
    shell->run(rt.main(), [&] { return stream.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const std::string seen = stream.get();
    EXPECT_NE(seen.find("event: render\ndata: " + std::to_string(start + 1)), std::string::npos);
    EXPECT_NE(shell->html().find("Compteur 41"), std::string::npos);
}

TEST(Html, RendersPaletteVariablesIconsAndPhotos) {
    Counter root;
    Window window(root);
    window.render();
    const std::string html = renderWindow(window);
    EXPECT_NE(html.find("--c-paper:#f6f5f2"), std::string::npos);
    EXPECT_NE(html.find("[data-scheme=dark]{"), std::string::npos);
    EXPECT_NE(html.find("--c-paper:#101013"), std::string::npos);
    EXPECT_NE(html.find("background:var(--c-paper)"), std::string::npos);
    EXPECT_NE(html.find(R"(src="/photo/chemise%20bleue.jpg")"), std::string::npos);
    EXPECT_NE(html.find(R"(data-missing-icon="pas.une.icone")"), std::string::npos);
    EXPECT_EQ(window.unknownSymbols(), std::set<std::string>{"pas.une.icone"});
}

TEST(Html, EscapesTextAndNeverEmitsLinkAddresses) {
    class Hostile : public View {
    public:
        Node body(Context&) override {
            return VStack({Text("<script>alert('x')</script>"), Link("\"><b>", "javascript:alert(1)")});
        }
    } root;
    Window window(root);
    window.render();
    const std::string html = renderWindow(window);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(html.find("javascript:"), std::string::npos);
}

TEST(Html, TextStylesFollowTheTextSizeAndRenderIsStable) {
    class Styled : public View {
    public:
        Node body(Context&) override { return Text("Titre").font(Font::title); }
    } root;
    Environment env;
    env.textSize = DynamicTypeSize::accessibility2;
    Window window(root, env);
    window.render();
    const std::string html = renderWindow(window);
    EXPECT_NE(html.find("--ts:1.94"), std::string::npos);
    EXPECT_NE(html.find("font-size:calc(28px*var(--ts))"), std::string::npos);
    window.render();
    EXPECT_EQ(renderWindow(window), html);  // equal trees give equal pages: no needless morph
}

TEST(Html, FillingAFrameFollowsTheParentLayout) {
    // In a layered stack the width to fill is the grid cell's inline axis; in a column, the cross axis.
    class Filled : public View {
    public:
        Node body(Context&) override {
            Frame fill;
            fill.maxWidth = infinity;
            return VStack({ZStack({Text("Calque").frame(fill)}), Text("Colonne").frame(fill)});
        }
    } root;
    Window window(root);
    window.render();
    const std::string html = renderWindow(window);
    const auto layered = html.find("Calque"), column = html.find("Colonne");
    ASSERT_NE(layered, std::string::npos);
    ASSERT_NE(column, std::string::npos);
    const std::string before = html.substr(0, layered), between = html.substr(layered, column - layered);
    EXPECT_NE(before.rfind("justify-self:stretch;"), std::string::npos);
    EXPECT_EQ(between.find("justify-self:stretch;"), std::string::npos);
    EXPECT_NE(between.find("align-self:stretch;"), std::string::npos);
}

TEST(Icons, EveryKnownSymbolHasADrawing) {
    for (const auto& name : knownSymbols()) EXPECT_NE(iconMarkup(name), nullptr) << name;
}

}  // namespace
}  // namespace brindlery::shell
