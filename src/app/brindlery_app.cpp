/*
 * Holds the window's selection (tab, day offset, pinned garments) and passes outside events on to
 * the services. Methods that alter the selection end in changed(), which asks the window for a new
 * render, and body() then rebuilds the tabs from the current state. The subscriptions made in the
 * constructor lead to the same path. Start-up, activation and a change of day each refresh the
 * neighbours, which are pointers and may be null, so each use is tested first. todayScreen()
 * builds the factory that feeds this state into the first tab.
 */
#include "app/brindlery_app.hpp"

#include <exception>
#include <memory>
#include <utility>

#include "app/logo.hpp"
#include "archive/archive_button.hpp"
#include "design/controls.hpp"
#include "design/fonts.hpp"
#include "design/palette.hpp"
#include "model/day_keys.hpp"
#include "today/morning.hpp"

namespace brindlery::app {

using platform::dates::Date;
namespace rtm = platform::runtime;

// A weather cache no older than this is fresh enough on activation.
constexpr double weatherMaxAge = 3600;

LinkRoute routeOf(std::string_view url) {
    // scheme ":" ["//" authority] path ["?" query] ["#" fragment]
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return LinkRoute::shortcuts;
    std::string_view rest = url.substr(colon + 1);
    // The query and fragment go first, so that a '/' or '@' inside them cannot shift the split
    // below. Without either, the search gives npos and the text stays whole.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.substr(0, 2) != "//") return LinkRoute::shortcuts;
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    const std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    // User information is removed before the port is cut, because it may hold a ':' of its own, as
    // in "a:b@auth".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority.substr(0, authority.find(':'));
    return host == "auth" && path == "/callback" ? LinkRoute::account : LinkRoute::shortcuts;
}

BrindleryApp::BrindleryApp(AppServices services)
    : services_(std::move(services)),
      today_(model::shifted(Date::now(), 0)),
      restore_(services_.runtime,
               ui::Binding<std::optional<std::string>>(
                   [this] { return services_.dressing.archiveReceipt(); },
                   [this](std::optional<std::string> v) { services_.dressing.setArchiveReceipt(std::move(v)); })) {
    // The handlers capture this. Their tokens are declared last in the class, so they are
    // destroyed before the state that the handlers touch.
    dressingWatch_ = services_.dressing.subscribe([this] { changed(); });
    themeWatch_ = services_.defaults.observe(std::string(design::themeKey), [this] { changed(); });
    enteredWatch_ = services_.defaults.observe(std::string(hasEnteredKey), [this] { changed(); });
    dayWatch_ = services_.runtime.dayChange().subscribe([this] { dayChanged(); });
    // openReminderDay() empties the holder itself, so a notification about the emptied holder must
    // do nothing here.
    planWatch_ = services_.plan.subscribe([this] {
        if (const auto& day = services_.plan.day.get()) openReminderDay(*day);
    });
    // A reminder tapped before the entry existed (the tap launched the program) waits in the holder.
    if (const auto& day = services_.plan.day.get()) openReminderDay(*day);
}

BrindleryApp::~BrindleryApp() = default;

int BrindleryApp::theme() const { return services_.defaults.get<int>(design::themeKey).valueOr(0); }

bool BrindleryApp::hasEntered() const { return services_.defaults.get<bool>(hasEnteredKey).valueOr(false); }

bool BrindleryApp::coverShown() const {
    // Without the account service there is no account screen to show.
    const AccountService* account = services_.neighbours.account;
    // A signed-out user sees the cover until the first entry is recorded. A pending e-mail sign-in
    // found at start-up brings it back even after that, until setHasEntered() clears resumeMail_.
    return account && !account->isSignedIn() && (!hasEntered() || resumeMail_);
}

Date BrindleryApp::shownDay() const { return model::shifted(today_, offset_); }

ui::Binding<int> BrindleryApp::offsetBinding() {
    return ui::Binding<int>([this] { return offset_; }, [this](int v) {
        offset_ = v;
        changed();
    });
}

ui::Binding<std::set<std::string>> BrindleryApp::pinsBinding() {
    return ui::Binding<std::set<std::string>>([this] { return pins_; }, [this](std::set<std::string> v) {
        pins_ = std::move(v);
        changed();
    });
}

ui::Binding<int> BrindleryApp::tabBinding() {
    return ui::Binding<int>([this] { return tab_; }, [this](int v) {
        tab_ = v;
        changed();
    });
}

void BrindleryApp::changed() {
    // The window is known only from the first body() call; a change before that just updates the
    // state, which the first render reads anyway.
    if (window_) window_->invalidate();
}

void BrindleryApp::startDressing() {
    tab_ = 1;
    changed();
}

void BrindleryApp::useGarment(const std::string& id) {
    pins_ = {id};
    tab_ = 0;
    changed();
}

void BrindleryApp::chooseDay(int n) {
    // Cleared here as well as in the offset handler of body(), since choosing the day already
    // shown changes no offset and would not trigger that handler.
    pins_.clear();
    offset_ = n;
    tab_ = 0;
    changed();
}

void BrindleryApp::usePieces(const std::vector<std::string>& ids) {
    // The set drops duplicates and order, so {"b", "a", "a"} pins "a" and "b". An empty list
    // removes the pins.
    pins_ = std::set<std::string>(ids.begin(), ids.end());
    tab_ = 0;
    changed();
}

void BrindleryApp::setHasEntered() {
    try {
        services_.defaults.set(hasEnteredKey, true);
    } catch (const std::exception&) {
        // The settings file could not be written: the cover comes back at the next start, which is
        // the safe side of a first-run screen.
    }
    // Cleared even if the write failed; while it is set, coverShown() keeps the cover up for a
    // signed-out user whatever the setting says.
    resumeMail_ = false;
    changed();
}

void BrindleryApp::rewriteStudioService() {
    // The former name of the on-device cut-out; exactly "mac", letter case included.
    if (services_.defaults.get<std::string>(studioServiceKey).valueOr("") != "mac") return;
    try {
        services_.defaults.set(studioServiceKey, std::string("local"));
    } catch (const std::exception&) {
        // Left for the next start, which tries again.
    }
}

// The offset counts from today_, so it cannot survive a new day: with offset 2, the 5th shown on
// the 3rd would become the 6th. Both offset and pins are reset, but a call on the same day returns
// early and keeps the selection.
void BrindleryApp::refreshDay() {
    const Date now = model::shifted(Date::now(), 0);
    if (today_ == now) return;
    today_ = now;
    offset_ = 0;
    pins_.clear();
    changed();
}

rtm::Task<void> BrindleryApp::startUp() {
    auto& n = services_.neighbours;
    // startUp() can run more than once. This guard evaluates the pending e-mail a single time, so
    // a later run does not reopen a cover the user has left.
    if (!accountChecked_) {
        accountChecked_ = true;
        resumeMail_ = n.account && n.account->pendingEmail().has_value() && !n.account->isSignedIn();
        changed();
    }
    if (n.account) n.account->refreshIfNeeded();
    rewriteStudioService();
    if (n.planning) n.planning->attach(services_.dressing, services_.weather);
    if (n.discovery) n.discovery->attach(services_.dressing);
    // Awaited last, so that the services above are attached before the coroutine can suspend on
    // the weather.
    co_await services_.weather.refresh();
}

void BrindleryApp::scenePhaseChanged(ui::ScenePhase phase) {
    auto& n = services_.neighbours;
    if (phase == ui::ScenePhase::background) {
        if (n.discovery) n.discovery->leaving();
        return;
    }
    if (phase != ui::ScenePhase::active) return;
    if (n.account) n.account->refreshIfNeeded();
    if (tab_ == circleTab && n.circle) n.circle->run();
    if (n.discovery) n.discovery->foreground();
    refreshDay();
    if (n.planning) n.planning->refresh();
    const auto& updated = services_.weather.updatedAt();
    // Refreshes when there has been no update yet or the age exceeds the limit; an age of exactly
    // 3600 still counts as fresh. The task is kept in a member, where pendingWeatherRefresh()
    // exposes it.
    if (!updated || Date::now().since(*updated) > weatherMaxAge) weatherRefresh_ = services_.weather.refresh();
}

void BrindleryApp::dayChanged() {
    auto& n = services_.neighbours;
    refreshDay();
    if (tab_ == circleTab && n.circle) n.circle->run();
    if (n.planning) n.planning->refresh();
    // Unlike activation, a new day refreshes the weather whatever the age of the cache.
    weatherRefresh_ = services_.weather.refresh();
}

void BrindleryApp::openLink(const std::string& url) {
    auto& n = services_.neighbours;
    if (routeOf(url) == LinkRoute::account) {
        // An account link is dropped when there is no account service; it does not fall through to
        // the shortcuts.
        if (n.account) n.account->receive(url);
    } else if (n.shortcuts) {
        n.shortcuts->receive(url);
    }
}

void BrindleryApp::openReminderDay(const std::string& day) {
    // Rolls the day over first, so that the offsets tried below count from the current day. If
    // today is 2025-03-03, "2025-03-05" matches at i = 2. A past day, or one more than six days
    // ahead, matches nothing and leaves the selection as it was.
    refreshDay();
    for (int i = 0; i <= daysAhead; ++i) {
        if (model::dayKey(model::shifted(today_, i)) == day) {
            tab_ = 0;
            offset_ = i;
            pins_.clear();
            changed();
            break;
        }
    }
    // Done last because `day` may refer to the string inside this very holder, as the constructor
    // passes it straight from there.
    services_.plan.day = std::nullopt;
}

// body() passes only 0 to 4, which keeps the tabItems index of the placeholder in range; 4 is
// handled by the default case.
ui::Node BrindleryApp::tabContent(int tag) {
    const Screens& s = services_.screens;
    const Screens::Make* make = nullptr;
    switch (tag) {
        case 0: make = &s.today; break;
        case 1: make = &s.wardrobe; break;
        case 2: make = &s.planner; break;
        case 3: make = &s.journal; break;
        default: make = &s.circle; break;
    }
    if (make && *make) return (*make)(*this);
    // The screen of this tab is not there yet.
    ui::Frame fill;
    fill.maxWidth = ui::infinity;
    fill.maxHeight = ui::infinity;
    return ui::VStack({ui::Text(std::string(tabItems[tag].label)).font(design::Fonts::book(26))})
        .frame(fill)
        .background(design::Palette::paper())
        .id("tab-screen-" + std::to_string(tag));
}

ui::Node BrindleryApp::body(ui::Context& ctx) {
    window_ = &ctx.window();
    auto& n = services_.neighbours;
    auto& dressing = services_.dressing;

    std::vector<ui::Node> tabs;
    for (int tag = 0; tag < static_cast<int>(tabItems.size()); ++tag) {
        tabs.push_back(ui::Tab(std::string(tabItems[tag].label), std::string(tabItems[tag].icon), tag, tabContent(tag)));
    }
    ui::Frame fill;
    fill.maxWidth = ui::infinity;
    fill.maxHeight = ui::infinity;
    ui::Node content = ui::TabView(tabBinding(), std::move(tabs)).frame(fill).id("tabs");

    if (n.account) {
        AccountService* account = n.account;
        // The cover's visibility is computed, not stored: dismissing it records the entry, and a
        // request to show it is ignored.
        ui::Binding<bool> cover([this] { return coverShown(); }, [this](bool shown) {
            if (!shown) setHasEntered();
        });
        content.fullScreenCover(cover, [this, account] {
            return account->welcome([this] { setHasEntered(); }).interactiveDismissDisabled();
        });
        // Signing in records the entry too, so a later sign-out does not bring the cover back once
        // the setting is written.
        content.onChange(account->isSignedIn(), [this](bool signedIn) {
            if (signedIn) setHasEntered();
        });
    }
    // Covers only the move to this tab. When it is already selected, scenePhaseChanged() and
    // dayChanged() run the circle instead.
    content.onChange(tab_, [this](int tab) {
        if (tab == circleTab && services_.neighbours.circle) services_.neighbours.circle->run();
    });
    content.tint(design::Palette::ulvarBlue()).foreground(design::Palette::ink());
    // Pins belong to the day they were chosen for. useGarment() and usePieces() leave the offset
    // alone, so the pins they set are not wiped here.
    content.onChange(offset_, [this](int) {
        pins_.clear();
        changed();
    });
    content.task(ui::runtimeTask([this] { return startUp(); }));
    content.onChange(ctx.env().scenePhase, [this](ui::ScenePhase phase) { scenePhaseChanged(phase); });
    content.onOpenURL([this](const std::string& url) { openLink(url); });

    // The store owns the alert text and the alert is shown while that text exists, so closing it
    // means clearing the text. The lambdas hold the store by reference, which works because it
    // outlives the entry.
    ui::Binding<bool> alertShown([&dressing] { return dressing.alert().has_value(); }, [&dressing](bool shown) {
        if (!shown) dressing.setAlert(std::nullopt);
    });
    ui::AlertButton close{"Fermer", ui::ButtonRole::normal, [&dressing] { dressing.setAlert(std::nullopt); }};
    ui::Node window = ui::ZStack({std::move(content), ui::Embed(restore_)})
                           .alignment(ui::Alignment::top)
                           .frame(fill)
                           .background(design::Palette::paper());
    if (n.account) window.environmentObject(*n.account);
    if (n.circle) window.environmentObject(*n.circle);
    return std::move(window)
        .environmentObject(services_.dressing)
        .environmentObject(services_.weather)
        .environmentObject(services_.defaults)
        .environmentObject(services_.runtime)
        .locale("fr_CH")
        .preferredColorScheme(design::themeScheme(theme()))
        .alert(std::string(EldroSign::name), alertShown, {std::move(close)}, dressing.alert().value_or(""));
}

Screens::Make todayScreen(rtm::Runtime& rt, planning::PlanningService& planning, weather::WeatherPanel::Search search) {
    // The weather strip draws forecast symbols before any weather sheet has opened.
    weather::registerWeatherSymbols();
    // The factory keeps the runtime and the planning service by reference, so both must outlive it
    // and the screens it makes.
    return [&rt, &planning, search = std::move(search)](BrindleryApp& app) {
        return ui::Child<today::Morning>([&rt, &planning] { return std::make_unique<today::Morning>(rt, planning); },
                                         [&rt, &app, search](today::Morning& screen) {
                                             // Assigned at each render and not at construction, so
                                             // that a screen the window has kept still receives
                                             // the new day, offset and pins.
                                             screen.today = app.today();
                                             screen.day = app.shownDay();
                                             screen.offset = app.offsetBinding();
                                             screen.pins = app.pinsBinding();
                                             screen.startDressing = [&app] { app.startDressing(); };
                                             screen.kit.loading = [](const std::string& title) {
                                                 return ui::Child<LoomProgress>(
                                                     [title] { return std::make_unique<LoomProgress>(title); },
                                                     [title](LoomProgress& view) { view.title = title; });
                                             };
                                             screen.kit.signature = [] { return EldroSignature{}.body(); };
                                             // The library is copied into the inner lambda,
                                             // because the parameter is only a reference and the
                                             // button is filled in later.
                                             screen.kit.archive = [&rt](const model::LibraryData& data) {
                                                 return ui::Child<archive::ArchiveButton>(
                                                     [&rt] { return std::make_unique<archive::ArchiveButton>(rt); },
                                                     [data](archive::ArchiveButton& button) {
                                                         button.data = data;
                                                         button.secondary = true;
                                                     });
                                             };
                                             // No trash undo on this screen yet.
                                             screen.kit.undoBanner = {};
                                             // Copied, not moved, because this function runs again
                                             // at the next render and needs the search intact.
                                             screen.sheets.weatherSearch = search;
                                         });
    };
}

}  // namespace brindlery::app
