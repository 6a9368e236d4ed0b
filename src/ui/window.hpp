#pragma once
// The runtime of one window: owns nothing of the screens but the views it made, renders the root
// view into a node tree, keeps state by handle (see node.hpp), shows presentations, runs reactions
// and dispatches events.
//
// Rendering. `render()` rebuilds the whole tree, then runs the reactions that became due (on-disappear
// of what went away, on-dismiss of closed presentations, on-change, on-appear, task starts), and
// renders again while those changed something, up to a bound. Events render at once after their
// action. Changes coming from elsewhere (an observed store, a task resuming) call `invalidate()`,
// which posts one render on the main queue however many times it is called before that render.
//
// Presentations form layers above the root: each layer (the root or a presented sheet) shows at most
// one presentation at a time, the one already showing while its binding stays set, else the first
// set one in tree order. Events reach only the topmost layer.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/environment.hpp"
#include "ui/error.hpp"
#include "ui/node.hpp"
#include "ui/view.hpp"

namespace brindlery::ui {

struct EventLog {
    std::vector<Haptic> haptics;
    std::vector<std::string> announcements;
    std::vector<std::string> openedURLs;  // links the screens opened outside
};

struct Layer {
    PresentationKind kind = PresentationKind::sheet;
    std::string id;                // handle of the presented content's root
    std::string presenter;         // handle of the node that presents it
    std::size_t index = 0;         // which of the presenter's presentations
    Node content;                  // sheets, covers, and the generated content of alerts and dialogs
    bool dismissDisabled = false;  // interactive dismissal refused
};

class Window {
public:
    using Poster = std::function<void(std::function<void()>)>;

    explicit Window(View& root, Environment env = {});
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Where coalesced renders are posted (the main queue). Without one, `invalidate()` only marks the
    // window dirty and the owner calls `renderIfNeeded()`.
    void setPoster(Poster post);

    // The root environment. Changing it directly takes effect at the next render: call invalidate().
    Environment& environment() noexcept { return env_; }

    void invalidate();
    bool needsRender() const noexcept { return dirty_; }
    void render();
    void renderIfNeeded() {
        if (dirty_) render();
    }
    std::uint64_t renderCount() const noexcept { return renders_; }

    const Node& tree() const noexcept { return root_; }
    const std::vector<Layer>& layers() const noexcept { return layers_; }
    const Node& topContent() const { return layers_.empty() ? root_ : layers_.back().content; }
    // The presentation shown by the topmost layer (its content types, its document), or null.
    const Presentation* topPresentation() const;

    // The node with this handle in the current render, or null.
    const Node* find(const std::string& handle) const;
    // Every node of the topmost layer, in tree order; parents before children.
    std::vector<const Node*> topNodes() const;
    // The handle of the nearest ancestor-or-self that takes events, or empty.
    std::string interactiveAncestor(const std::string& handle) const;

    // ---- events. Each returns false when refused: a disabled control, a node under a presentation,
    // a dismissal the sheet forbids. An unknown handle or a kind that cannot take the event throws.
    bool tap(const std::string& handle);
    bool editText(const std::string& handle, const std::string& text);
    bool submit(const std::string& handle);
    bool setToggle(const std::string& handle, bool on);
    bool pick(const std::string& handle, std::size_t option);
    bool setValue(const std::string& handle, double value);  // stepper, slider
    bool refresh(const std::string& handle);                 // pull to refresh
    bool isRefreshing(const std::string& handle) const;
    bool dismiss();  // interactive dismissal of the topmost presentation (swipe down, cancel)
    bool completePicker(std::optional<Picked> picked);  // importer, photo picker, camera
    bool completeExport(bool saved);
    void openURL(const std::string& url);  // an incoming link, to every on-open-URL handler shown

    const EventLog& log() const noexcept { return log_; }
    const std::set<std::string>& unknownSymbols() const noexcept { return unknownSymbols_; }

    // Used by Context.
    void observe(const Observable& o);

private:
    struct PathState;
    struct Build;
    // A presentation hung on a node of the layer being rendered, with the environment it sees.
    struct Candidate {
        std::string presenter;
        std::size_t index = 0;
        std::shared_ptr<Behaviour> behaviour;
        Environment env;
        const Presentation& presentation() const { return behaviour->presentations[index]; }
        std::string id() const;
    };

    void renderOnce();
    void walk(Node& n, const std::string& path, const Environment& env, bool disabled, Build& b);
    void react(Node& n, const std::string& path, const Environment& env, Build& b);
    void checkSymbol(const std::string& name);
    void buildLayers(Build& b);
    void finish(Build& b);
    void index();
    Node& target(const std::string& handle, NodeKind a, NodeKind b = NodeKind::group);
    bool accepts(const std::string& handle, const Node& n);
    void afterEvent();

    View& rootView_;
    Environment env_;
    Poster post_;
    bool dirty_ = true;
    bool posted_ = false;
    bool rendering_ = false;
    std::uint64_t renders_ = 0;
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    Node root_;
    std::vector<Layer> layers_;
    std::unordered_map<std::string, std::unique_ptr<PathState>> states_;
    std::unordered_map<std::string, const Node*> byHandle_;
    std::unordered_map<std::string, std::string> parentOf_;
    std::unordered_map<std::string, std::size_t> layerOf_;
    std::map<std::string, std::shared_ptr<RunningTask>> refreshing_;
    std::map<const Observable*, Subscription> observed_;
    std::set<const Observable*> observedNow_;
    std::set<std::string> unknownSymbols_;
    std::vector<std::string> previousShown_;           // layer ids of the last render, bottom up
    std::map<std::string, Candidate> previousCandidates_;
    EventLog log_;
};

template <class T>
T& Context::store() const {
    T* s = env_.find<T>();
    if (!s) throw UiFailure(UiError::missingStore, std::string(" (") + typeid(T).name() + ")");
    if constexpr (std::is_base_of_v<Observable, T>) observe(*s);
    return *s;
}

}  // namespace brindlery::ui
