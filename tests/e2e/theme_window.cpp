// A small window for the end-to-end test: the appearance section and two capsule buttons on the
// paper background, served by the web shell. Prints the address, then serves until stdin closes.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "design/controls.hpp"
#include "design/fonts.hpp"
#include "design/palette.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/runtime/runtime.hpp"
#include "shell/shell.hpp"

using namespace brindlery;
using namespace brindlery::ui;

namespace {

// Keeps a reference to the stored settings and counts presses in memory, so the UserDefaults
// object must outlive the screen.
class ThemeScreen : public View {
public:
    explicit ThemeScreen(platform::defaults::UserDefaults& d) : defaults(d) {}

    Node body(Context& ctx) override {
        // The theme is read again each time body runs, and 0 stands in when nothing is stored. The
        // number only takes effect at the end of the chain, through themeScheme.
        const int theme = defaults.get<int>(design::themeKey).valueOr(0);
        return VStack({
                          Text("Réglages").font(design::Fonts::book(28)),
                          Text("Choisis l’apparence de l’application.").foreground(design::Palette::muted()),
                          Embed(options),
                          design::CapsuleAction{true}.button("Porter cette tenue", [this] { ++worn; }, ctx.env()).id("wear"),
                          design::CapsuleAction{false}.button("Autre proposition", [] {}, ctx.env()).id("other"),
                          HStack({design::RoundIcon{"sparkles", true}.body(), design::RoundIcon{"pin.fill", false}.body()})
                              .spacing(12),
                          Text("Portée " + std::to_string(worn) + " fois").id("worn").font(design::Fonts::smallCaps()),
                          Spacer(),
                      })
            .alignment(Alignment::leading)
            .spacing(16)
            .padding(20)
            .frame(Frame{std::nullopt, std::nullopt, std::nullopt, infinity, std::nullopt, infinity})
            .background(design::Palette::paper())
            .id("screen")
            .environmentObject(defaults)
            .foreground(design::Palette::ink())
            .tint(design::Palette::ulvarBlue())
            .preferredColorScheme(design::themeScheme(theme));
    }

    platform::defaults::UserDefaults& defaults;
    // A member rather than a local of body, so the embedded section keeps the same object from one
    // call of body to the next.
    design::ThemeOptions options;
    // Raised by the "wear" button and shown by the "worn" text: "Portée 0 fois" at first, "Portée
    // 1 fois" after one press. The "other" button has an empty action and leaves it alone.
    int worn = 0;
};

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "e2e-theme";
        std::filesystem::create_directories(folder);
        // Must happen before UserDefaults is built on that path, so that settings left by an
        // earlier run in the same folder do not carry over. A file that is not there is no error.
        std::filesystem::remove(folder / "defaults.json");
        // Declared first because the callbacks given to the defaults and to the shell hold a
        // reference to it. Locals are destroyed in reverse order, so it outlives both.
        platform::runtime::Runtime rt(platform::runtime::RuntimeOptions::realMode(1));
        platform::defaults::UserDefaults defaults(folder / "defaults.json",
                                                  [&rt](std::function<void()> job) { rt.post(std::move(job)); });
        ThemeScreen screen(defaults);
        Window window(screen);
        shell::Shell web(window, [&rt](std::function<void()> job) { rt.post(std::move(job)); });
        web.start();
        // std::endl flushes, so a test reading the address through a pipe gets it at once instead
        // of when the buffer fills.
        std::cout << web.url() << std::endl;

        // Written by the watching thread and read by the one running the shell, hence atomic.
        std::atomic<bool> closed = false;
        // Lines typed on stdin are read and dropped; only the end of the input sets the flag.
        std::thread watch([&] {
            std::string line;
            while (std::getline(std::cin, line)) {
            }
            closed = true;
        });
        // A std::thread destroyed while still joinable ends the program, and this one may be
        // blocked in getline for as long as stdin stays open.
        watch.detach();
        web.run(rt.main(), [&] { return closed.load(); });
        web.stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "theme_window : " << e.what() << std::endl;
        return 1;
    }
}
