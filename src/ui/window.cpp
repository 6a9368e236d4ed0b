/*
 * Renders a root view into a node tree and keeps what must outlive one tree (made views, last
 * reaction values, tasks, subscriptions) in a map keyed by node path. One pass walks the root,
 * stacks presentation layers on top, runs the reactions collected on the way, indexes the nodes
 * and renews store subscriptions. Passes repeat while something marks the window dirty. A
 * generation number stamped during the walk tells live paths from gone ones. An event finds its
 * target in the index or in the top layer, calls the binding or action there, and the render that
 * follows shows the result.
 */
#include "ui/window.hpp"

#include <algorithm>

#include "ui/symbols.hpp"

namespace brindlery::ui {

namespace {

// Renders caused by reactions that keep changing what they react to stop here instead of spinning.
constexpr int maxPasses = 32;

// The letter ends each path step, so when a node with another letter takes the same position it
// gets a new path and fresh state. The index is checked against the array size less its closing
// NUL; a kind past the table gives '?'.
char kindCode(NodeKind k) {
    static constexpr char codes[] = "gvhztlibTfspeSmLcrGsdPuDkCxaAnov";
    auto i = static_cast<std::size_t>(k);
    return i < sizeof(codes) - 1 ? codes[i] : '?';
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// What is kept for one path between renders. A node's reactions and a view made at the same path
// share one entry. Slot i of values, tasks, subscriptions and sources belongs to reaction i, so a
// node has to list its reactions in the same order in each render.
struct Window::PathState {
    // Generation of the last pass that reached this path; any other value in finish() means the
    // path is gone.
    std::uint64_t seen = 0;
    std::unique_ptr<View> view;
    std::type_index viewType = std::type_index(typeid(void));
    std::shared_ptr<Behaviour> behaviour;  // of the last render, for on-disappear
    std::vector<AnyValue> values;          // per reaction: last change value, task identity, trigger
    std::vector<std::shared_ptr<RunningTask>> tasks;
    std::vector<Subscription> subscriptions;
    std::vector<const void*> sources;
    bool appeared = false;
};

// Presenter "0/1b", index 0 and identity "7" give "0/1b/@0:7". A new identity gives a new id, so
// the content starts with fresh state and the old id counts as closed, which makes its on-dismiss
// due.
std::string Window::Candidate::id() const {
    const auto& p = presentation();
    std::string key = presenter;
    key.append("/@").append(std::to_string(index));
    if (p.identity) key.append(1, ':').append(p.identity());
    return key;
}

// Collects the results of one walk. Each presentation layer gets a Build of its own, so its
// candidates and dismissal flag stay apart from the layer below; due and retained are then merged
// into the first one.
struct Window::Build {
    std::vector<std::function<void()>> due;  // reactions to run after the walk, in tree order
    std::vector<Candidate> candidates;       // presentations of the layer being walked
    std::vector<std::string> retained;       // prefixes of unselected tabs: their views are kept
    std::map<std::string, Candidate> shownNow;
    bool layerDismissDisabled = false;
};

Window::Window(View& root, Environment env) : rootView_(root), env_(std::move(env)) {}

// Dropping the pointers would only give up the window's share of a task, so running work is told
// to stop here. Posted renders and store callbacks hold a weak pointer to alive_ and do nothing
// once it has expired.
Window::~Window() {
    *alive_ = false;
    for (auto& [path, st] : states_)
        for (auto& t : st->tasks)
            if (t) t->cancel();
    for (auto& [h, t] : refreshing_)
        if (t) t->cancel();
}

void Window::setPoster(Poster post) { post_ = std::move(post); }

// While a render runs the dirty flag is enough, as its loop starts another pass. Otherwise posted_
// lets one post through until that post runs: three calls in a row give one posted render. It is
// cleared before rendering, so later changes can post again.
void Window::invalidate() {
    dirty_ = true;
    if (rendering_ || posted_ || !post_) return;
    posted_ = true;
    std::weak_ptr<bool> alive = alive_;
    post_([this, alive] {
        if (alive.expired()) return;
        posted_ = false;
        renderIfNeeded();
    });
}

void Window::observe(const Observable& o) { observedNow_.insert(&o); }

// Runs passes until one leaves the window clean. A first render with an on-appear takes at least
// two: the first runs it and marks the window dirty, the second no longer finds it due. 32 passes
// may run; entering a 33rd throws.
void Window::render() {
    if (rendering_) {  // an action that renders from inside a render: the running loop will see it
        dirty_ = true;
        return;
    }
    rendering_ = true;
    try {
        int passes = 0;
        do {
            dirty_ = false;
            if (++passes > maxPasses) throw UiFailure(UiError::unstableRender);
            renderOnce();
        } while (dirty_);
    } catch (...) {
        // Without this reset, each later render() would be taken for a nested one and return at
        // once.
        rendering_ = false;
        throw;
    }
    rendering_ = false;
}

// The order matters: layers need the candidates of the walk, finish() needs the paths stamped in
// all layers, and index() stores pointers into layers_, which hold only after the last layer is
// added.
void Window::renderOnce() {
    ++renders_;
    ++generation_;
    observedNow_.clear();

    // The callbacks are wrapped in a copy, so env_ keeps the caller's own functions and repeated
    // passes do not wrap the wrappers.
    Environment rootEnv = env_;
    auto userOpen = env_.openURL;
    rootEnv.openURL = [this, userOpen](const std::string& url) {
        log_.openedURLs.push_back(url);
        if (userOpen) userOpen(url);
    };
    auto userHaptic = env_.haptic;
    rootEnv.haptic = [this, userHaptic](Haptic h) {
        log_.haptics.push_back(h);
        if (userHaptic) userHaptic(h);
    };
    auto userAnnounce = env_.announce;
    rootEnv.announce = [this, userAnnounce](const std::string& text) {
        log_.announcements.push_back(text);
        if (userAnnounce) userAnnounce(text);
    };
    if (!rootEnv.dismiss) rootEnv.dismiss = [] {};

    Build b;
    {
        Context ctx(*this, rootEnv);
        root_ = Node{};
        root_.kind = NodeKind::view;
        root_.children.push_back(rootView_.body(ctx));
    }
    layers_.clear();
    walk(root_.children.front(), "0", rootEnv, false, b);
    buildLayers(b);
    finish(b);
    index();

    // Watch exactly the stores this render read.
    for (auto it = observed_.begin(); it != observed_.end();) {
        if (!observedNow_.count(it->first)) it = observed_.erase(it);
        else ++it;
    }
    // A store new to this pass is subscribed only after the reactions ran. Changes they made to it
    // are still seen, since finish() asks for another pass whenever anything ran.
    for (const Observable* o : observedNow_) {
        if (observed_.count(o)) continue;
        std::weak_ptr<bool> alive = alive_;
        observed_[o] = const_cast<Observable*>(o)->subscribe([this, alive] {
            if (!alive.expired()) invalidate();
        });
    }
}

void Window::checkSymbol(const std::string& name) {
    if (!name.empty() && !isKnownSymbol(name)) unknownSymbols_.insert(name);
}

// Visits parents before children: gives nodes their handle and inherited values, collects
// reactions, and replaces a view node's children by its body. Due reactions therefore come out
// parent first.
void Window::walk(Node& n, const std::string& path, const Environment& parentEnv, bool disabled, Build& b) {
    const Environment* env = &parentEnv;
    std::optional<Environment> local;
    if (n.behaviour && !n.behaviour->environment.empty()) {
        local = parentEnv;
        for (auto& change : n.behaviour->environment) change(*local);
        env = &*local;
    }
    n.handle = path;
    n.scheme = env->colorScheme();
    disabled = disabled || n.mods.disabled;
    n.disabledInTree = disabled;
    if (n.mods.interactiveDismissDisabled) b.layerDismissDisabled = true;

    if (auto* img = n.as<ImageSpec>(); img && img->source == ImageSource::system) checkSymbol(img->name);
    if (auto* l = n.as<LabelSpec>()) checkSymbol(l->systemImage);
    if (auto* t = n.as<TabSpec>()) checkSymbol(t->systemImage);
    if (auto* c = n.as<ContentUnavailableSpec>()) checkSymbol(c->systemImage);
    if (auto* p = n.as<PickerSpec>())
        for (auto& o : p->options) checkSymbol(o.systemImage);
    if (auto* link = n.as<LinkSpec>()) link->open = env->openURL;

    react(n, path, *env, b);

    if (auto* v = n.as<ViewSpec>()) {
        // A member view lives in its parent and keeps its own state. Otherwise the window makes
        // the view once and reuses it while path and type match; another type at the same path
        // drops the old view with its state.
        View* view = v->member;
        if (!view) {
            auto& st = states_[path];
            if (!st) st = std::make_unique<PathState>();
            if (!st->view || st->viewType != v->type) {
                st->view = v->make();
                st->viewType = v->type;
            }
            st->seen = generation_;
            view = st->view.get();
        }
        if (v->update) v->update(*view);
        Context ctx(*this, *env);
        Node body = view->body(ctx);
        n.children.clear();
        n.children.push_back(std::move(body));
    }

    const TabViewSpec* tabs = n.as<TabViewSpec>();
    const DisclosureSpec* disclosure = n.as<DisclosureSpec>();
    for (std::size_t i = 0; i < n.children.size(); ++i) {
        Node& c = n.children[i];
        // Under "0", the third child gets "0/2" plus its kind letter, or "0/#row" plus the letter
        // when its key is "row". A keyed child thus keeps its state when it moves among its
        // siblings. Siblings of one kind need different keys, since equal paths share one state.
        std::string childPath = path;
        childPath += '/';
        childPath += c.key.empty() ? std::to_string(i) : "#" + c.key;
        childPath += kindCode(c.kind);
        if (tabs && c.kind == NodeKind::tab) {
            const auto* spec = c.as<TabSpec>();
            if (spec && spec->tag != tabs->selection) {
                // Only the selected tab is shown; the others keep their views but not their reactions.
                c.handle = childPath;
                c.scheme = env->colorScheme();
                c.disabledInTree = disabled || c.mods.disabled;
                checkSymbol(spec->systemImage);
                c.children.clear();
                // The closing slash limits the prefix to paths below this tab; the tab's own
                // entry, with its reactions, is not kept by it.
                b.retained.push_back(childPath + "/");
                continue;
            }
        }
        // Collapsed content is emptied in place, so the siblings keep their indexes. Nothing below
        // it is stamped, so finish() ends that state and expanding again starts afresh.
        if (disclosure && !disclosure->expanded && c.slot == Slot::content) {
            c.children.clear();
            c.kind = NodeKind::group;
            c.behaviour.reset();
            continue;
        }
        walk(c, childPath, *env, disabled, b);
    }
}

void Window::react(Node& n, const std::string& path, const Environment& env, Build& b) {
    if (!n.behaviour) return;
    auto& behaviour = n.behaviour;
    if (behaviour->reactions.empty() && behaviour->presentations.empty()) return;
    auto& slot = states_[path];
    if (!slot) slot = std::make_unique<PathState>();
    PathState& st = *slot;
    st.seen = generation_;
    const bool appearing = !st.appeared;
    st.appeared = true;
    st.behaviour = behaviour;
    auto& rs = behaviour->reactions;
    st.values.resize(rs.size());
    st.tasks.resize(rs.size());
    st.subscriptions.resize(rs.size());
    st.sources.resize(rs.size(), nullptr);

    for (std::size_t i = 0; i < rs.size(); ++i) {
        Reaction& r = rs[i];
        switch (r.kind) {
            case ReactionKind::appear:
                if (appearing && r.action) b.due.push_back(r.action);
                break;
            case ReactionKind::disappear:
                break;
            case ReactionKind::change:
                // The first pass only records the value. Later, a move from 1 to 2 queues
                // changed(2), and the same 2 in the next pass queues nothing.
                if (!appearing && !(st.values[i] == r.value) && r.changed) {
                    b.due.push_back([f = r.changed, v = r.value] { f(v); });
                }
                st.values[i] = r.value;
                break;
            case ReactionKind::feedback:
                if (!appearing && !(st.values[i] == r.value) && env.haptic) {
                    b.due.push_back([f = env.haptic, h = r.haptic] { f(h); });
                }
                st.values[i] = r.value;
                break;
            case ReactionKind::task: {
                const bool restart = appearing || !(st.values[i] == r.value);
                st.values[i] = r.value;
                if (restart && r.task) {
                    // This runs later, from finish(), so it looks the state up by path instead of
                    // holding a reference. The old task is cancelled before the new one starts,
                    // and a new task whose slot has gone is cancelled at once.
                    b.due.push_back([this, path, i, start = r.task] {
                        auto it = states_.find(path);
                        if (it == states_.end() || !it->second->appeared) return;
                        auto& tasks = it->second->tasks;
                        if (i < tasks.size() && tasks[i]) tasks[i]->cancel();
                        auto running = start();
                        auto again = states_.find(path);  // the start may have rendered
                        if (again != states_.end() && i < again->second->tasks.size())
                            again->second->tasks[i] = std::move(running);
                        else if (running)
                            running->cancel();
                    });
                }
                break;
            }
            case ReactionKind::receive:
                // The subscription outlives single passes and is renewed only for another source
                // or once inactive. The callback finds its handler through the path, so it calls
                // the one from the latest body, not the one present when subscribing.
                if (st.sources[i] != r.source || !st.subscriptions[i].active()) {
                    st.sources[i] = r.source;
                    std::weak_ptr<bool> alive = alive_;
                    st.subscriptions[i] = r.subscribe([this, alive, path, i](const void* value) {
                        if (alive.expired()) return;
                        auto it = states_.find(path);
                        if (it == states_.end() || !it->second->behaviour) return;
                        auto& reactions = it->second->behaviour->reactions;
                        if (i < reactions.size() && reactions[i].received) reactions[i].received(value);
                        invalidate();
                    });
                }
                break;
            case ReactionKind::openURL:
                break;
        }
    }
    for (std::size_t i = 0; i < behaviour->presentations.size(); ++i) {
        b.candidates.push_back(Candidate{path, i, behaviour, env});
    }
}

// Each turn picks one presentation for the layer on top and walks its content, whose own
// presentations are the candidates of the next turn. It ends when a layer has none set.
void Window::buildLayers(Build& b) {
    std::vector<Candidate> candidates = std::move(b.candidates);
    while (true) {
        // Keep what this layer already shows while its binding holds, else the first one set.
        const Candidate* chosen = nullptr;
        std::string previous;
        // layers_.size() is the number of the layer being decided. If A was shown here and B,
        // earlier in the tree, becomes set too, A stays; once A is cleared, the next pass can pick
        // B.
        if (layers_.size() < previousShown_.size()) previous = previousShown_[layers_.size()];
        for (const auto& c : candidates) {
            const auto& p = c.presentation();
            if (p.isShown && p.isShown() && c.id() == previous) chosen = &c;
        }
        if (!chosen) {
            for (const auto& c : candidates) {
                const auto& p = c.presentation();
                if (p.isShown && p.isShown()) {
                    chosen = &c;
                    break;
                }
            }
        }
        if (!chosen) break;

        Candidate c = *chosen;
        const Presentation& p = c.presentation();
        Layer layer;
        layer.kind = p.kind;
        layer.id = c.id();
        layer.presenter = c.presenter;
        layer.index = c.index;
        b.shownNow[layer.id] = c;

        Environment env = c.env;
        auto clear = p.clear;
        std::weak_ptr<bool> alive = alive_;
        env.dismiss = [this, alive, clear] {
            if (alive.expired()) return;
            if (clear) clear();
            invalidate();
        };
        if (p.kind == PresentationKind::alert || p.kind == PresentationKind::confirmationDialog) {
            std::vector<Node> parts;
            parts.push_back(Text(p.title).trait(Trait::header));
            if (!p.message.empty()) parts.push_back(Text(p.message));
            auto buttons = p.buttons;
            if (buttons.empty()) buttons.push_back(AlertButton{"OK", ButtonRole::cancel, {}});
            for (auto& button : buttons) {
                // The binding is cleared before the action, so an action that sets the same
                // binding again is not undone.
                parts.push_back(Button(button.title, [clear, action = button.action] {
                                    if (clear) clear();
                                    if (action) action();
                                }).role(button.role));
            }
            layer.content = VStack(std::move(parts));
        } else if (p.content) {
            layer.content = p.content();
        }
        layers_.push_back(std::move(layer));
        Build inner;
        // The layer id serves as the root path, which keeps its handles apart from those below.
        // Disabled starts as false: a disabled presenter does not disable what it presents.
        walk(layers_.back().content, layers_.back().id, env, false, inner);
        layers_.back().dismissDisabled = inner.layerDismissDisabled ||
                                         p.kind == PresentationKind::alert ||
                                         p.kind == PresentationKind::confirmationDialog;
        for (auto& d : inner.due) b.due.push_back(std::move(d));
        for (auto& r : inner.retained) b.retained.push_back(std::move(r));
        candidates = std::move(inner.candidates);
    }
}

void Window::finish(Build& b) {
    // What went away: run its on-disappear while its views still exist, then end its state.
    std::vector<std::string> gone;
    for (auto& [path, st] : states_)
        if (st->seen != generation_) gone.push_back(path);
    // Sorting gives a fixed order out of the unordered map, with a path before the paths below it.
    std::sort(gone.begin(), gone.end());
    std::vector<std::function<void()>> disappear;
    for (const auto& path : gone) {
        PathState& st = *states_[path];
        if (st.appeared && st.behaviour) {
            for (auto& r : st.behaviour->reactions)
                if (r.kind == ReactionKind::disappear && r.action) disappear.push_back(r.action);
        }
        for (auto& t : st.tasks)
            if (t) t->cancel();
    }
    for (auto& f : disappear) f();

    // Closed presentations: on-dismiss after the binding was cleared, if the presenter is still there.
    std::vector<std::function<void()>> dismissed;
    for (const auto& id : previousShown_) {
        if (b.shownNow.count(id)) continue;
        auto prev = previousCandidates_.find(id);
        if (prev == previousCandidates_.end()) continue;
        auto presenter = states_.find(prev->second.presenter);
        // A presenter in a tab just left is not stamped in this pass, so it gets no on-dismiss.
        // Where one is due, it comes from the presenter's current behaviour and so has the
        // captures of this pass.
        if (presenter == states_.end() || presenter->second->seen != generation_) continue;
        auto& behaviour = presenter->second->behaviour;
        if (behaviour && prev->second.index < behaviour->presentations.size()) {
            auto& onDismiss = behaviour->presentations[prev->second.index].onDismiss;
            if (onDismiss) dismissed.push_back(onDismiss);
        }
    }
    previousShown_.clear();
    for (auto& l : layers_) previousShown_.push_back(l.id);
    // From here until the next pass these are the presentations on screen, which is why the event
    // methods look them up here.
    previousCandidates_ = std::move(b.shownNow);

    for (const auto& path : gone) {
        auto it = states_.find(path);
        bool keep = it->second->view && std::any_of(b.retained.begin(), b.retained.end(),
                                                    [&](const std::string& pre) { return startsWith(path, pre); });
        if (keep) {
            // Only the view survives in an unselected tab. With appeared false again, choosing the
            // tab runs its on-appear and task reactions anew, while the view's members keep their
            // values.
            auto view = std::move(it->second->view);
            auto type = it->second->viewType;
            *it->second = PathState{};
            it->second->view = std::move(view);
            it->second->viewType = type;
            it->second->seen = generation_;
        } else {
            states_.erase(it);
        }
    }

    const bool ran = !disappear.empty() || !dismissed.empty() || !b.due.empty();
    for (auto& f : dismissed) f();
    for (auto& f : b.due) f();
    // Having run is enough, whatever changed: an action may set plain members that nobody
    // observes.
    if (ran) dirty_ = true;
}

// Root nodes get layer 0 and the content of layers_[i] gets i + 1. Layer roots have an empty
// parent, so climbing from a node in a sheet ends there and does not reach the presenter.
void Window::index() {
    byHandle_.clear();
    parentOf_.clear();
    layerOf_.clear();
    std::function<void(const Node&, const std::string&, std::size_t)> visit =
        [&](const Node& n, const std::string& parent, std::size_t layer) {
            if (n.handle.empty()) return;
            byHandle_[n.handle] = &n;
            parentOf_[n.handle] = parent;
            layerOf_[n.handle] = layer;
            for (const auto& c : n.children) visit(c, n.handle, layer);
        };
    if (!root_.children.empty()) visit(root_.children.front(), {}, 0);
    for (std::size_t i = 0; i < layers_.size(); ++i) visit(layers_[i].content, {}, i + 1);
}

const Presentation* Window::topPresentation() const {
    if (layers_.empty()) return nullptr;
    auto c = previousCandidates_.find(layers_.back().id);
    return c == previousCandidates_.end() ? nullptr : &c->second.presentation();
}

const Node* Window::find(const std::string& handle) const {
    auto it = byHandle_.find(handle);
    return it == byHandle_.end() ? nullptr : it->second;
}

std::vector<const Node*> Window::topNodes() const {
    std::vector<const Node*> out;
    std::function<void(const Node&)> visit = [&](const Node& n) {
        if (n.handle.empty()) return;
        out.push_back(&n);
        for (const auto& c : n.children) visit(c);
    };
    if (layers_.empty()) {
        if (!root_.children.empty()) visit(root_.children.front());
    } else {
        visit(layers_.back().content);
    }
    return out;
}

std::string Window::interactiveAncestor(const std::string& handle) const {
    std::string h = handle;
    while (!h.empty()) {
        const Node* n = find(h);
        if (!n) return {};
        if (n->interactive()) return h;
        auto p = parentOf_.find(h);
        h = p == parentOf_.end() ? std::string{} : p->second;
    }
    return {};
}

// With two presentations layers_.size() is 2, the number index() gave to the nodes of the upper
// one; nodes numbered 0 or 1 are refused.
bool Window::accepts(const std::string& handle, const Node& n) {
    auto layer = layerOf_.find(handle);
    if (layer == layerOf_.end() || layer->second != layers_.size()) return false;
    return !n.disabledInTree;
}

Node& Window::target(const std::string& handle, NodeKind a, NodeKind b) {
    const Node* n = find(handle);
    if (!n) throw UiFailure(UiError::unknownElement, " (" + handle + ")");
    if (n->kind != a && n->kind != b) throw UiFailure(UiError::wrongKind, " (" + handle + ")");
    return const_cast<Node&>(*n);
}

void Window::afterEvent() { render(); }

// An unknown handle or a node that takes no events throws before accepts() is asked, so false
// means the node is covered or disabled.
bool Window::tap(const std::string& handle) {
    const Node* found = find(handle);
    if (!found) throw UiFailure(UiError::unknownElement, " (" + handle + ")");
    Node& n = const_cast<Node&>(*found);
    if (!n.interactive()) throw UiFailure(UiError::wrongKind, " (" + handle + ")");
    if (!accepts(handle, n)) return false;
    if (auto* b = n.as<ButtonSpec>()) {
        auto action = b->action;  // the render after the action replaces the tree
        if (action) action();
    } else if (auto* t = n.as<ToggleSpec>()) {
        t->binding.set(!t->isOn);
    } else if (auto* tab = n.as<TabSpec>()) {
        auto parent = parentOf_.find(handle);
        const Node* tv = parent == parentOf_.end() ? nullptr : find(parent->second);
        if (tv && tv->as<TabViewSpec>()) tv->as<TabViewSpec>()->binding.set(tab->tag);
    } else if (auto* d = n.as<DisclosureSpec>()) {
        d->binding.set(!d->expanded);
    } else if (auto* link = n.as<LinkSpec>()) {
        if (link->open) link->open(link->url);
    } else if (n.kind == NodeKind::menu) {
        return true;  // opening a menu changes nothing until an item is chosen
    } else {
        throw UiFailure(UiError::wrongKind, " (" + handle + ")");
    }
    afterEvent();
    return true;
}

bool Window::editText(const std::string& handle, const std::string& text) {
    Node& n = target(handle, NodeKind::textField, NodeKind::secureField);
    if (!accepts(handle, n)) return false;
    n.as<TextFieldSpec>()->binding.set(text);
    afterEvent();
    return true;
}

bool Window::submit(const std::string& handle) {
    Node& n = target(handle, NodeKind::textField, NodeKind::secureField);
    if (!accepts(handle, n)) return false;
    auto f = n.as<TextFieldSpec>()->submit;
    if (f) f();
    afterEvent();
    return true;
}

bool Window::setToggle(const std::string& handle, bool on) {
    Node& n = target(handle, NodeKind::toggle);
    if (!accepts(handle, n)) return false;
    n.as<ToggleSpec>()->binding.set(on);
    afterEvent();
    return true;
}

bool Window::pick(const std::string& handle, std::size_t option) {
    Node& n = target(handle, NodeKind::picker);
    if (!accepts(handle, n)) return false;
    auto* p = n.as<PickerSpec>();
    if (option >= p->options.size()) throw UiFailure(UiError::unknownElement, " (" + handle + ")");
    auto select = p->select;
    select(option);
    afterEvent();
    return true;
}

bool Window::setValue(const std::string& handle, double value) {
    Node& n = target(handle, NodeKind::stepper, NodeKind::slider);
    if (!accepts(handle, n)) return false;
    // With bounds 0 and 10, a value of 12 is stored as 10. std::clamp needs lower not to be above
    // upper.
    if (auto* s = n.as<StepperSpec>()) s->binding.set(std::clamp(value, s->lower, s->upper));
    if (auto* s = n.as<SliderSpec>()) s->binding.set(std::clamp(value, s->lower, s->upper));
    afterEvent();
    return true;
}

bool Window::refresh(const std::string& handle) {
    Node& n = target(handle, NodeKind::scrollView);
    if (!accepts(handle, n)) return false;
    auto* s = n.as<ScrollSpec>();
    if (!s->refresh) return false;
    auto running = refreshing_.find(handle);
    // One refresh at a time for each handle: a second pull is refused until the first reports that
    // it has finished.
    if (running != refreshing_.end() && running->second && !running->second->finished()) return false;
    auto start = s->refresh;
    refreshing_[handle] = start();
    afterEvent();
    return true;
}

bool Window::isRefreshing(const std::string& handle) const {
    auto it = refreshing_.find(handle);
    return it != refreshing_.end() && it->second && !it->second->finished();
}

bool Window::dismiss() {
    if (layers_.empty()) throw UiFailure(UiError::noPresentation);
    const Layer& top = layers_.back();
    if (top.dismissDisabled) return false;
    auto c = previousCandidates_.find(top.id);
    if (c == previousCandidates_.end()) return false;
    const Presentation& p = c->second.presentation();
    // Copied out, since clear() may lead to a render that replaces previousCandidates_ and with it
    // p.
    auto clear = p.clear;
    auto picked = p.picked;
    auto exported = p.exported;
    auto kind = p.kind;
    if (clear) clear();
    if ((kind == PresentationKind::fileImporter || kind == PresentationKind::photoPicker ||
         kind == PresentationKind::camera) && picked)
        picked(std::nullopt);
    if (kind == PresentationKind::fileExporter && exported) exported(false);
    afterEvent();
    return true;
}

bool Window::completePicker(std::optional<Picked> value) {
    if (layers_.empty()) throw UiFailure(UiError::noPresentation);
    const Layer& top = layers_.back();
    if (top.kind != PresentationKind::fileImporter && top.kind != PresentationKind::photoPicker &&
        top.kind != PresentationKind::camera)
        throw UiFailure(UiError::noPresentation);
    const Presentation& p = previousCandidates_.at(top.id).presentation();
    auto clear = p.clear;
    auto picked = p.picked;
    // Clearing comes before the result is delivered, so the receiver can present something else;
    // on-dismiss follows in the render below.
    if (clear) clear();
    if (picked) picked(std::move(value));
    afterEvent();
    return true;
}

bool Window::completeExport(bool saved) {
    if (layers_.empty() || layers_.back().kind != PresentationKind::fileExporter)
        throw UiFailure(UiError::noPresentation);
    const Presentation& p = previousCandidates_.at(layers_.back().id).presentation();
    auto clear = p.clear;
    auto exported = p.exported;
    if (clear) clear();
    if (exported) exported(saved);
    afterEvent();
    return true;
}

void Window::openURL(const std::string& url) {
    std::vector<std::function<void(const std::string&)>> handlers;
    // Handlers are gathered before any runs, since one may change the tree. Order is by handle as
    // text, so "0/10" comes before "0/2"; nodes covered by a presentation take part as well.
    for (const Node* n : [&] {
             std::vector<const Node*> all;
             for (auto& [h, node] : byHandle_) all.push_back(node);
             std::sort(all.begin(), all.end(), [](const Node* a, const Node* b) { return a->handle < b->handle; });
             return all;
         }()) {
        if (!n->behaviour) continue;
        for (auto& r : n->behaviour->reactions)
            if (r.kind == ReactionKind::openURL && r.openURL) handlers.push_back(r.openURL);
    }
    for (auto& h : handlers) h(url);
    afterEvent();
}

}  // namespace brindlery::ui
