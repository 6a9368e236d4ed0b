/*
 * Exercises the window's rendering rules with small View classes whose body builds nodes from
 * their own fields. A test makes a root view, hands it to a Probe, acts by label or id, and checks
 * the visible text, the open presentations and the logs the callbacks wrote. Button actions change
 * fields that the next render reads; when a test changes a field directly, it calls render()
 * itself or acts through the probe afterwards. Roots are declared before the probe because it
 * keeps working on that same object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/probe.hpp"

namespace brindlery::ui {
namespace {

// A counter whose state lives in the view object; the window owns it when made through Child.
class Counter : public View {
public:
    // Set from outside by the configure callback given to Child, whereas count is changed only by
    // the button, so reconfiguring leaves the count alone.
    std::string name;
    int count = 0;
    Node body(Context&) override {
        return VStack({Text(name + " " + std::to_string(count)), Button("plus " + name, [this] { ++count; })});
    }
};

// Child takes a factory that makes the Counter and a callback that configures it. The identity
// string decides whether the object already made is kept or a new one replaces it.
class Holder : public View {
public:
    std::string identity = "a";
    Node body(Context&) override {
        return VStack({
            Child<Counter>([] { return std::make_unique<Counter>(); }, [](Counter& c) { c.name = "c"; })
                .identity(identity),
            Button("other", [this] { identity = "b"; }),
        });
    }
};

TEST(Window, StateLivesAcrossRendersAndEndsWithItsIdentity) {
    Holder root;
    Probe probe(root);
    probe.tap("plus c");
    probe.tap("plus c");
    EXPECT_TRUE(probe.shows("c 2"));
    probe.window().render();
    EXPECT_TRUE(probe.shows("c 2"));  // a plain re-render keeps the object
    // Identity goes from "a" to "b", so the count of 2 is dropped with the old object and the new
    // one starts at 0.
    probe.tap("other");
    EXPECT_TRUE(probe.shows("c 0"));  // a new identity is a new object
}

struct Item {
    std::string id;
    bool operator==(const Item&) const = default;
};

// The sheet is up while item holds a value. To follow one sheet with another, "later" parks the
// next item in pending and clears item; the dismiss callback then moves pending into item, which
// presents again.
class ItemSheets : public View {
public:
    std::optional<Item> item;
    std::optional<Item> pending;
    std::vector<std::string> events;
    Node body(Context&) override {
        return VStack({Button("open", [this] { item = Item{"x"}; })})
            .sheet(
                Binding<std::optional<Item>>::to(item),
                [this](const Item& it) {
                    // it is a reference parameter, so the configure callback captures a copy and
                    // does not depend on how long the original lives.
                    return VStack({
                        Child<Counter>([] { return std::make_unique<Counter>(); },
                                       [it](Counter& c) { c.name = it.id; }),
                        Button("swap", [this] { item = Item{"y"}; }),
                        Button("later", [this] {
                            // Stored before item is cleared, so the dismiss callback finds it
                            // waiting.
                            pending = Item{"z"};
                            item.reset();
                        }),
                    });
                },
                [this] {
                    // Logged before pending is moved into item; otherwise the entry would always
                    // read "set" when a sheet is queued.
                    events.push_back(std::string("dismissed, item ") + (item ? "set" : "clear"));
                    if (pending) {
                        item = pending;
                        // Without this reset every later dismissal would open "z" again.
                        pending.reset();
                    }
                });
    }
};

// Replacing x with y while the sheet is up counts as a dismissal plus a new presentation. The old
// sheet's callback runs with item already holding y, hence "item set", and the new sheet's counter
// starts at 0.
TEST(Window, ItemSheetIsANewSheetForANewItem) {
    ItemSheets root;
    Probe probe(root);
    probe.tap("open");
    ASSERT_EQ(probe.presentations().size(), 1u);
    probe.tap("plus x");
    EXPECT_TRUE(probe.shows("x 1"));
    probe.tap("swap");
    ASSERT_EQ(probe.presentations().size(), 1u);
    EXPECT_TRUE(probe.shows("y 0"));
    EXPECT_EQ(root.events, (std::vector<std::string>{"dismissed, item set"}));
}

TEST(Window, OnDismissRunsAfterTheBindingIsClearedAndMayPresentAgain) {
    ItemSheets root;
    Probe probe(root);
    probe.tap("open");
    probe.tap("later");  // the pending request waits for the sheet to go, then opens the next one
    EXPECT_EQ(root.events, (std::vector<std::string>{"dismissed, item clear"}));
    ASSERT_EQ(probe.presentations().size(), 1u);
    EXPECT_TRUE(probe.shows("z 0"));
    // pending is empty by now, so this second dismissal logs its event and opens nothing more.
    EXPECT_TRUE(probe.dismiss());  // interactive dismissal clears the item too
    EXPECT_TRUE(probe.presentations().empty());
    EXPECT_FALSE(root.item.has_value());
    EXPECT_EQ(root.events.size(), 2u);
}

// A task keyed by a value: each run waits one virtual second, then records its key unless cancelled.
class Keyed : public View {
public:
    // Belongs to the probe, so it can only be set once the probe exists, and by then the first
    // render has started the run for key 0.
    ManualQueue* queue = nullptr;
    int key = 0;
    bool shown = true;
    std::vector<std::string> log;
    Node body(Context&) override {
        // k is copied when the body runs, so a run keeps logging its own key after the button has
        // moved key on.
        Node inner = Text("keyed").task(key, cancellableTask([this, k = key](TaskScope scope) {
            log.push_back("start " + std::to_string(k));
            if (!queue) return;  // the first run starts before the test can hand over its queue
            queue->after(1.0, [this, k, scope] {
                // Cancelling does not take the callback off the queue. It still runs when its
                // second is up and has to look at the token itself, which is why a cancelled run
                // logs late.
                if (scope.token.cancelled()) {
                    log.push_back("cancelled " + std::to_string(k));
                    return;
                }
                log.push_back("done " + std::to_string(k));
                scope.finish();
            });
        }));
        // When(shown, ...) drops the node from the tree, which ends its task even though the key
        // has not changed.
        return VStack({When(shown, std::move(inner)), Button("next", [this] { ++key; }),
                       Button("hide", [this] { shown = false; })});
    }
};

TEST(Window, KeyedTaskRestartsOnANewKeyAndStopsOnDisappear) {
    Keyed root;
    Probe probe(root);
    root.queue = &probe.queue();
    probe.window().render();  // same key, still shown: no new start
    // Key 0 returned before queueing anything, so it never logs a "cancelled" or "done" line
    // later.
    EXPECT_EQ(root.log, (std::vector<std::string>{"start 0"}));
    root.log.clear();
    probe.tap("next");  // key 1
    probe.advance(0.5);
    probe.tap("next");  // key 2 cancels key 1
    probe.advance(1.0);
    // Key 1 starts at 0 and is due at 1.0; key 2 starts at 0.5 and is due at 1.5. Advancing to 1.5
    // runs both in due order, so "cancelled 1" comes after "start 2" and before "done 2".
    EXPECT_EQ(root.log, (std::vector<std::string>{"start 1", "start 2", "cancelled 1", "done 2"}));
    root.log.clear();
    probe.tap("next");
    probe.tap("hide");
    probe.advance(2.0);
    EXPECT_EQ(root.log, (std::vector<std::string>{"start 3", "cancelled 3"}));
}

// count is given its owner, so assigning to it can tell the views reading this store to render
// again.
struct Wardrobe : Observable {
    Published<int> count{this, 0};
};

class EnvReader : public View {
public:
    Node body(Context& ctx) override {
        // Needs a Wardrobe supplied by a view further up; without one the lookup throws UiFailure
        // with missingStore.
        auto& w = ctx.store<Wardrobe>();
        return Text(std::string(ctx.env().colorScheme() == ColorScheme::dark ? "sombre " : "clair ") +
                    std::to_string(*w.count));
    }
};

class EnvPresenter : public View {
public:
    // Dereferenced in body, so it must be set before the Probe makes the first render.
    Wardrobe* wardrobe = nullptr;
    bool shown = false;
    EnvReader reader;
    // The store and the colour scheme are applied outside the sheet modifier, and the sheet's
    // content still has to receive both.
    Node body(Context&) override {
        return VStack({Button("show", [this] { shown = true; })})
            .sheet(Binding<bool>::to(shown), [this] { return Embed(reader); })
            .environmentObject(*wardrobe)
            .preferredColorScheme(ColorScheme::dark);
    }
};

TEST(Window, EnvironmentReachesPresentationsAndStoresRerender) {
    Wardrobe wardrobe;
    EnvPresenter root;
    root.wardrobe = &wardrobe;
    Probe probe(root);
    probe.tap("show");
    EXPECT_TRUE(probe.shows("sombre 0"));
    wardrobe.count = 3;
    // The store is changed from outside, with no tap to follow it, so settle() lets the pending
    // render happen before the text is checked.
    probe.settle();
    EXPECT_TRUE(probe.shows("sombre 3"));
}

TEST(Window, MissingStoreIsAFrenchError) {
    EnvReader root;
    try {
        // The first render happens inside this constructor, so the exception leaves from here and
        // FAIL() is reached only if nothing was thrown.
        Probe probe(root);
        FAIL();
    } catch (const UiFailure& e) {
        EXPECT_EQ(e.code(), UiError::missingStore);
        EXPECT_NE(std::string(e.what()).find("n’a pas été fournie"), std::string::npos);
    }
}

class Alerting : public View {
public:
    bool alert = false;
    std::vector<std::string> seen;
    bool locked = true;
    int taps = 0;
    // Only the inner button sits in the disabled stack; "warn" stays outside it and works while
    // locked is true. The alert's action records the flag as it finds it, which reveals whether
    // the binding was cleared before or after.
    Node body(Context&) override {
        return VStack({
                   Button("warn", [this] { alert = true; }),
                   VStack({Button("inner", [this] { ++taps; }).id("inner")}).disabled(locked),
               })
            .alert("Ulvar!", Binding<bool>::to(alert),
                   {AlertButton{"Fermer", ButtonRole::cancel,
                                [this] { seen.push_back(alert ? "still shown" : "cleared"); }}},
                   "Le fichier est illisible.");
    }
};

// Clearing first means an action that sets the flag again would not have its change overwritten.
TEST(Window, AlertButtonClearsTheBindingBeforeItsAction) {
    Alerting root;
    Probe probe(root);
    probe.tap("warn");
    ASSERT_NE(probe.top(), nullptr);
    EXPECT_EQ(probe.top()->kind, PresentationKind::alert);
    EXPECT_TRUE(probe.shows("Le fichier est illisible."));
    EXPECT_FALSE(probe.dismiss());  // an alert goes only through its buttons
    probe.tap("Fermer");
    EXPECT_EQ(root.seen, (std::vector<std::string>{"cleared"}));
    EXPECT_TRUE(probe.presentations().empty());
}

TEST(Window, DisabledSubtreeRefusesTapsAndCoveredNodesAreUnreachable) {
    Alerting root;
    Probe probe(root);
    EXPECT_FALSE(probe.tap("inner"));
    EXPECT_EQ(root.taps, 0);
    root.locked = false;
    // locked was changed directly, and the disabled state is read in body, so a render is needed
    // before the tap can succeed.
    probe.window().render();
    EXPECT_TRUE(probe.tap("inner"));
    EXPECT_EQ(root.taps, 1);
    // Taken while the button is reachable, to show below that holding a handle does not get round
    // the alert.
    const std::string handle = probe.handle("inner");
    probe.tap("warn");
    EXPECT_FALSE(probe.exists("inner"));          // under the alert
    EXPECT_FALSE(probe.window().tap(handle));     // and refused by handle too
    EXPECT_EQ(root.taps, 1);
    // A made-up handle throws, whereas the covered button's handle above was refused with false.
    EXPECT_THROW(probe.window().tap("0/99b"), UiFailure);
}

class Changing : public View {
public:
    int value = 0;
    std::vector<int> changes;
    Node body(Context&) override {
        // "same" runs an action but leaves the value as it was, which separates a change of value
        // from a mere re-render.
        return VStack({Button("bump", [this] { ++value; }), Button("same", [this] { value += 0; })})
            .onChange(value, [this](const int& v) { changes.push_back(v); });
    }
};

TEST(Window, OnChangeFiresOnceWithTheNewValue) {
    Changing root;
    Probe probe(root);
    EXPECT_TRUE(root.changes.empty());  // not on first appearance
    probe.tap("bump");
    probe.tap("same");
    probe.tap("bump");
    // 0 to 1 reports 1, "same" reports nothing, and 1 to 2 reports 2.
    EXPECT_EQ(root.changes, (std::vector<int>{1, 2}));
}

class Tabbed : public View {
public:
    int tab = 0;
    std::vector<std::string> log;
    // name arrives by reference, so the callbacks capture copies that outlive this call.
    Node page(const std::string& name) {
        return VStack({Child<Counter>([] { return std::make_unique<Counter>(); },
                                      [name](Counter& c) { c.name = name; })})
            .onAppear([this, name] { log.push_back("appear " + name); })
            .onDisappear([this, name] { log.push_back("disappear " + name); });
    }
    Node body(Context&) override {
        return TabView(Binding<int>::to(tab), {Tab("Tenue", "sparkles", 0, page("tenue")),
                                               Tab("Dressing", "hanger", 1, page("dressing")),
                                               Tab("Amis", "no.such.icon", 4, page("amis"))});
    }
};

// The page being left logs its disappearance before the new one appears, and its Counter keeps the
// 1 while hidden. "amis" never appears in the log because its tab is never selected, yet its icon
// is still reported as unknown.
TEST(Window, TabSwitchAppearsAndDisappearsContentsButKeepsTheirViews) {
    Tabbed root;
    Probe probe(root);
    probe.tap("plus tenue");
    probe.tap("Dressing");
    EXPECT_FALSE(probe.exists("tenue 1"));
    probe.tap("Tenue");
    EXPECT_TRUE(probe.shows("tenue 1"));
    EXPECT_EQ(root.log, (std::vector<std::string>{"appear tenue", "disappear tenue", "appear dressing",
                                                  "disappear dressing", "appear tenue"}));
    EXPECT_EQ(probe.unknownSymbols(), (std::set<std::string>{"no.such.icon"}));
}

class Locked : public View {
public:
    // Starts true, so the sheet is already up after the first render.
    bool shown = true;
    bool changed = false;
    std::string text;
    Node body(Context&) override {
        return Text("base").sheet(Binding<bool>::to(shown), [this] {
            return VStack({TextField("Nom", Binding<std::string>::to(text)).id("name"),
                           Button("Annuler", [] {}).id("cancel")})
                .interactiveDismissDisabled(changed);
        });
    }
};

TEST(Window, InteractiveDismissalCanBeRefusedByTheSheet) {
    Locked root;
    Probe probe(root);
    // Set before typing, so the render that follows the edit picks up the refusal. Turning it back
    // off below has no such edit, hence the explicit render().
    root.changed = true;
    probe.type("name", "Pull bleu");
    EXPECT_EQ(root.text, "Pull bleu");
    EXPECT_FALSE(probe.dismiss());
    EXPECT_TRUE(root.shown);
    root.changed = false;
    probe.window().render();
    EXPECT_TRUE(probe.dismiss());
    EXPECT_FALSE(root.shown);
}

}  // namespace
}  // namespace brindlery::ui

namespace brindlery::ui {
namespace {

namespace rt = platform::runtime;

// A proposal-like flow on the runtime: busy, a wait on the virtual clock, then the result, unless
// the identity changed meanwhile.
class Proposing : public View {
public:
    // Must be set before the Probe is made: the task starts with the first render and uses it at
    // once.
    rt::Runtime* runtime = nullptr;
    int day = 0;
    bool busy = false;
    std::string shown;
    // The lines after the wait run only if the task was not cancelled during it. A cancelled run
    // therefore leaves shown alone and busy true, and the run for the next day takes over from
    // that state.
    rt::Task<void> run(int d) {
        busy = true;
        co_await runtime->sleep(std::chrono::milliseconds(1350));
        shown = "jour " + std::to_string(d);
        busy = false;
    }
    Node body(Context&) override {
        return VStack({Text(busy ? "Ta tenue prend forme" : shown), Button("demain", [this] { ++day; })})
            .task(day, runtimeTask([this, d = day] { return run(d); }));
    }
};

TEST(Window, RuntimeTaskWaitsOnTheVirtualClockAndIsCancelledByANewIdentity) {
    rt::RuntimeOptions options;
    options.manual = true;
    rt::Runtime runtime(options);
    Proposing root;
    root.runtime = &runtime;
    Probe probe(root, runtime);
    EXPECT_TRUE(probe.shows("Ta tenue prend forme"));
    probe.advance(1.0);
    probe.tap("demain");  // cancels day 0 while it waits
    probe.advance(1.0);
    EXPECT_TRUE(probe.shows("Ta tenue prend forme"));
    probe.advance(0.35);
    EXPECT_TRUE(probe.shows("jour 1"));
    EXPECT_EQ(root.shown, "jour 1");
}

}  // namespace
}  // namespace brindlery::ui
