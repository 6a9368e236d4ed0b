#pragma once
// The node tree: what a view's body returns, rebuilt at every render.
//
// A node is a plain value: a kind, its text, a kind-specific payload, typed modifiers and children.
// Everything a renderer needs is in `children` (labels, headers, toolbar items and tab contents are
// children too, told apart by `slot`), so a serialiser walks one list per node. Closures (actions,
// bindings, presentations, reactions) ride along and are called by the window.
//
// Identity. After a render, the window writes into every node its `handle`: the path of child
// positions from the root ("0/2/1"), where a node given an explicit identity (`.identity(x)`, or the
// key of a `ForEach` element) uses "#x" instead of its position, and each segment carries the node's
// kind. State kept by the window (child views it created, last on-change values, running tasks,
// shown presentations) belongs to a handle: when a handle disappears from the tree, that state ends
// (on-disappear runs, tasks are cancelled, views are destroyed); a node whose identity changes is a
// new node. A child that comes and goes shifts the positions of its later siblings, so screens use
// `When(condition, node)`, which leaves an empty placeholder in place, or explicit identities.
//
// Child views. `Embed(view)` places a view the parent keeps as a member: its body is rendered in
// place and its state lives as long as the parent. `Child<V>(make, update)` lets the window own the
// view: it is made on first render at that handle, kept while the handle stays, given its inputs
// through `update` at every render, and made anew when the identity changes. The contents of a tab
// view's unselected tabs are not rendered (their reactions disappear) but the child views the window
// owns there are kept while the tab view lives.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/bytes.hpp"
#include "ui/binding.hpp"
#include "ui/canvas.hpp"
#include "ui/environment.hpp"
#include "ui/observable.hpp"
#include "ui/style.hpp"
#include "ui/task.hpp"
#include "ui/value.hpp"

namespace brindlery::ui {

class View;
struct Node;

enum class NodeKind {
    group, vstack, hstack, zstack, text, label, image, button, toggle, textField, secureField, picker,
    stepper, slider, menu, list, section, scrollView, grid, spacer, divider, progress,
    contentUnavailable, disclosureGroup, link, canvas, sceneView, tabView, tab, navigationStack,
    toolbarItem, view
};

// What a child is to its parent.
enum class Slot : std::uint8_t { content, label, header, footer };

enum class ButtonRole { normal, cancel, destructive };
enum class Axis { horizontal, vertical };
enum class PickerStyle { automatic, menu, segmented };
enum class ImageSource { photo, system, bitmap };
enum class ContentMode { fit, fill };
enum class GridItemKind { fixed, flexible, adaptive };
enum class ToolbarPlacement { automatic, cancellation, confirmation, principal, keyboard, bottomBar };

struct StackSpec {
    Alignment alignment = Alignment::center;
    std::optional<double> spacing;
};

// A decoded picture owned elsewhere (the image cache); the key names it for the shell.
struct BitmapRef {
    std::string key;
    std::shared_ptr<const void> pixels;
    int width = 0, height = 0;
};

struct ImageSpec {
    ImageSource source = ImageSource::system;
    std::string name;  // garment photo file name or system icon name
    BitmapRef bitmap;
    bool resizable = false;
    ContentMode mode = ContentMode::fit;
};

struct LabelSpec {
    std::string systemImage;
};

struct ButtonSpec {
    std::function<void()> action;
    ButtonRole role = ButtonRole::normal;
};

struct ToggleSpec {
    bool isOn = false;
    Binding<bool> binding;
};

struct TextFieldSpec {
    std::string placeholder;
    std::string value;  // the binding's value when the tree was built
    Binding<std::string> binding;
    Axis axis = Axis::horizontal;
    int minLines = 1, maxLines = 1;
    std::function<void()> submit;
};

struct PickerOption {
    std::string title;
    std::string systemImage;
};

// Options are addressed by position; the typed builder maps positions to values.
struct PickerSpec {
    PickerStyle style = PickerStyle::automatic;
    std::vector<PickerOption> options;
    std::optional<std::size_t> selected;  // none when the bound value matches no option
    std::function<void(std::size_t)> select;
    bool labelHidden = false;
};

struct StepperSpec {
    double value = 0, step = 1, lower = 0, upper = 0;
    Binding<double> binding;
};

struct SliderSpec {
    double value = 0, lower = 0, upper = 1, step = 0;  // step 0: continuous
    Binding<double> binding;
};

struct ScrollSpec {
    Axis axis = Axis::vertical;
    bool showsIndicators = true;
    TaskStarter refresh;  // pull to refresh when set
};

struct GridItem {
    GridItemKind kind = GridItemKind::flexible;
    double minimum = 10, maximum = infinity;
    bool operator==(const GridItem&) const = default;
};

struct GridSpec {
    std::vector<GridItem> columns;
    std::optional<double> spacing;
};

struct ProgressSpec {
    std::optional<double> fraction;  // none: indeterminate spinner
};

struct ContentUnavailableSpec {
    std::string systemImage;
    std::string description;
};

struct DisclosureSpec {
    bool expanded = false;
    Binding<bool> binding;
};

struct LinkSpec {
    std::string url;
    std::function<void(const std::string&)> open;  // the environment's, filled in at render
};

struct CanvasSpec {
    std::vector<CanvasCommand> commands;
    // The drawing's own size in points; when set, the drawing is scaled to the node's frame.
    double width = 0, height = 0;
};

// Where a 3D view's frames come from; the shell asks the source, the tree only carries it.
class FrameSource {
public:
    virtual ~FrameSource() = default;
};

struct SceneSpec {
    std::shared_ptr<FrameSource> source;
};

struct TabViewSpec {
    int selection = 0;
    Binding<int> binding;
};

struct TabSpec {
    std::string systemImage;
    int tag = 0;
};

struct NavigationSpec {
    std::string title;
    bool inlineTitle = false;
};

struct ToolbarItemSpec {
    ToolbarPlacement placement = ToolbarPlacement::automatic;
};

struct ViewSpec {
    View* member = nullptr;                       // kept by the parent
    std::function<std::unique_ptr<View>()> make;  // or made and kept by the window
    std::function<void(View&)> update;
    std::type_index type = std::type_index(typeid(void));
};

using Payload = std::variant<std::monostate, StackSpec, ImageSpec, LabelSpec, ButtonSpec, ToggleSpec,
                             TextFieldSpec, PickerSpec, StepperSpec, SliderSpec, ScrollSpec, GridSpec,
                             ProgressSpec, ContentUnavailableSpec, DisclosureSpec, LinkSpec, CanvasSpec,
                             SceneSpec, TabViewSpec, TabSpec, NavigationSpec, ToolbarItemSpec, ViewSpec>;

struct Modifiers {
    std::optional<Font> font;
    std::optional<Weight> weight;  // overrides the font's weight
    std::optional<Color> foreground;
    std::optional<Color> tint;
    std::optional<Background> background;
    std::optional<EdgeInsets> padding;
    std::optional<Frame> frame;
    std::optional<double> cornerRadius;
    std::optional<double> opacity;
    std::optional<double> scale;
    std::optional<Shadow> shadow;
    std::optional<PressEffect> pressEffect;
    std::optional<int> lineLimit;
    std::optional<double> minimumScaleFactor;
    bool disabled = false;
    bool hidden = false;
    bool interactiveDismissDisabled = false;
    Accessibility accessibility;
    bool operator==(const Modifiers&) const = default;
};

// A file picked by the user, a photo from the library, a captured picture, or a document to export.
struct Picked {
    std::string name;
    Bytes bytes;
    bool operator==(const Picked&) const = default;
};

enum class PresentationKind {
    sheet, fullScreenCover, alert, confirmationDialog, fileImporter, fileExporter, photoPicker, camera
};

struct AlertButton {
    std::string title;
    ButtonRole role = ButtonRole::normal;
    std::function<void()> action;
};

struct Presentation {
    PresentationKind kind = PresentationKind::sheet;
    std::function<bool()> isShown;
    std::function<void()> clear;              // sets the binding to false or the item to none
    std::function<std::string()> identity;    // the item's identity; none for a Boolean presentation
    std::function<Node()> content;            // sheets and covers
    std::function<void()> onDismiss;
    std::string title, message;               // alerts and dialogs
    std::vector<AlertButton> buttons;
    std::vector<std::string> contentTypes;    // file importer
    std::optional<Picked> document;           // file exporter
    std::function<void(std::optional<Picked>)> picked;  // importer, photo picker, camera: none = cancelled
    std::function<void(bool saved)> exported;
};

enum class ReactionKind { appear, disappear, change, task, openURL, receive, feedback };

struct Reaction {
    ReactionKind kind = ReactionKind::appear;
    std::function<void()> action;                      // appear, disappear
    AnyValue value;                                    // change, task identity, feedback trigger
    std::function<void(const AnyValue&)> changed;      // change: called with the new value
    TaskStarter task;
    std::function<void(const std::string&)> openURL;
    const void* source = nullptr;                      // receive: the publisher
    std::function<Subscription(std::function<void(const void*)>)> subscribe;
    std::function<void(const void*)> received;
    Haptic haptic = Haptic::selection;
};

// The closures of a node, shared between copies of the node until one of them is changed.
struct Behaviour {
    std::vector<std::function<void(Environment&)>> environment;
    std::vector<Presentation> presentations;
    std::vector<Reaction> reactions;
};

// Keys for identities and sheet items: strings, integers, or anything with an `id` member.
template <class T>
std::string identityOf(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string>) {
        return std::string(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(value);
    } else {
        return identityOf(value.id);
    }
}

#define BRINDLERY_UI_CHAIN(NAME, PARAMS, ...)     \
    Node& NAME PARAMS& {                          \
        __VA_ARGS__;                              \
        return *this;                             \
    }                                             \
    Node&& NAME PARAMS&& {                        \
        __VA_ARGS__;                              \
        return std::move(*this);                  \
    }

struct Node {
    NodeKind kind = NodeKind::group;
    Slot slot = Slot::content;
    std::string text;  // text, title, placeholder-free caption of the control
    std::string key;   // explicit identity; empty for positional identity
    Payload detail;
    Modifiers mods;
    std::vector<Node> children;
    std::shared_ptr<Behaviour> behaviour;

    // Written by the window at render.
    std::string handle;
    ColorScheme scheme = ColorScheme::light;
    bool disabledInTree = false;  // disabled here or by an ancestor

    template <class T>
    T* as() { return std::get_if<T>(&detail); }
    template <class T>
    const T* as() const { return std::get_if<T>(&detail); }

    // True for nodes that take events.
    bool interactive() const;

    // ---- typed modifiers
    BRINDLERY_UI_CHAIN(font, (Font f), mods.font = f)
    BRINDLERY_UI_CHAIN(fontWeight, (Weight w), mods.weight = w)
    BRINDLERY_UI_CHAIN(foreground, (Color c), mods.foreground = std::move(c))
    BRINDLERY_UI_CHAIN(tint, (Color c), mods.tint = std::move(c))
    BRINDLERY_UI_CHAIN(background, (Color c, Shape s = {}), mods.background = Background{}; mods.background->color = std::move(c);
                       mods.background->shape = s)
    BRINDLERY_UI_CHAIN(background, (Background b), mods.background = std::move(b))
    BRINDLERY_UI_CHAIN(padding, (double all = 16), mods.padding = EdgeInsets::all(all))
    BRINDLERY_UI_CHAIN(padding, (EdgeInsets e), mods.padding = e)
    BRINDLERY_UI_CHAIN(frame, (Frame f), mods.frame = f)
    BRINDLERY_UI_CHAIN(frame, (double width, double height), mods.frame = Frame{}; mods.frame->width = width;
                       mods.frame->height = height)
    BRINDLERY_UI_CHAIN(cornerRadius, (double r), mods.cornerRadius = r)
    BRINDLERY_UI_CHAIN(opacity, (double o), mods.opacity = o)
    BRINDLERY_UI_CHAIN(scale, (double s), mods.scale = s)
    BRINDLERY_UI_CHAIN(shadow, (Shadow s), mods.shadow = std::move(s))
    BRINDLERY_UI_CHAIN(pressEffect, (PressEffect p), mods.pressEffect = p)
    BRINDLERY_UI_CHAIN(lineLimit, (int n), mods.lineLimit = n)
    BRINDLERY_UI_CHAIN(minimumScaleFactor, (double f), mods.minimumScaleFactor = f)
    BRINDLERY_UI_CHAIN(disabled, (bool d = true), mods.disabled = mods.disabled || d)
    BRINDLERY_UI_CHAIN(hidden, (bool h = true), mods.hidden = h)
    BRINDLERY_UI_CHAIN(id, (std::string identifier), mods.accessibility.identifier = std::move(identifier))
    BRINDLERY_UI_CHAIN(accessibilityLabel, (std::string s), mods.accessibility.label = std::move(s))
    BRINDLERY_UI_CHAIN(accessibilityHint, (std::string s), mods.accessibility.hint = std::move(s))
    BRINDLERY_UI_CHAIN(accessibilityValue, (std::string s), mods.accessibility.value = std::move(s))
    BRINDLERY_UI_CHAIN(traits, (std::uint32_t t), mods.accessibility.traits |= t)
    BRINDLERY_UI_CHAIN(trait, (Trait t, bool on = true), if (on) mods.accessibility.traits |= bit(t))
    BRINDLERY_UI_CHAIN(interactiveDismissDisabled, (bool d = true), mods.interactiveDismissDisabled = d)
    BRINDLERY_UI_CHAIN(identityKey, (std::string k), key = std::move(k))

    // A new node (new state, new child views) whenever `x` changes.
    template <class T>
    Node& identity(const T& x) & { key = identityOf(x); return *this; }
    template <class T>
    Node&& identity(const T& x) && { key = identityOf(x); return std::move(*this); }

    // ---- kind-specific settings
    BRINDLERY_UI_CHAIN(spacing, (double s), if (auto* st = as<StackSpec>()) st->spacing = s;
                       if (auto* g = as<GridSpec>()) g->spacing = s)
    BRINDLERY_UI_CHAIN(alignment, (Alignment a), if (auto* st = as<StackSpec>()) st->alignment = a)
    BRINDLERY_UI_CHAIN(role, (ButtonRole r), if (auto* b = as<ButtonSpec>()) b->role = r)
    BRINDLERY_UI_CHAIN(pickerStyle, (PickerStyle s), if (auto* p = as<PickerSpec>()) p->style = s)
    BRINDLERY_UI_CHAIN(labelsHidden, (), if (auto* p = as<PickerSpec>()) p->labelHidden = true)
    BRINDLERY_UI_CHAIN(lines, (int minimum, int maximum), if (auto* t = as<TextFieldSpec>()) {
        t->minLines = minimum;
        t->maxLines = maximum;
    })
    BRINDLERY_UI_CHAIN(onSubmit, (std::function<void()> f), if (auto* t = as<TextFieldSpec>()) t->submit = std::move(f))
    BRINDLERY_UI_CHAIN(resizable, (ContentMode m = ContentMode::fit), if (auto* i = as<ImageSpec>()) {
        i->resizable = true;
        i->mode = m;
    })
    BRINDLERY_UI_CHAIN(scrollIndicators, (bool shown), if (auto* s = as<ScrollSpec>()) s->showsIndicators = shown)
    BRINDLERY_UI_CHAIN(refreshable, (TaskStarter action), if (auto* s = as<ScrollSpec>()) s->refresh = std::move(action))
    BRINDLERY_UI_CHAIN(navigationTitle, (std::string t, bool inlineTitle = true), if (auto* n = as<NavigationSpec>()) {
        n->title = std::move(t);
        n->inlineTitle = inlineTitle;
    })
    // Toolbar items belong to a navigation stack.
    Node& toolbar(ToolbarPlacement placement, Node item) &;
    Node&& toolbar(ToolbarPlacement placement, Node item) && { toolbar(placement, std::move(item)); return std::move(*this); }

    // ---- environment for the subtree and its presentations
    Node& environment(std::function<void(Environment&)> change) &;
    Node&& environment(std::function<void(Environment&)> change) && { environment(std::move(change)); return std::move(*this); }
    template <class T>
    Node& environmentObject(T& store) & { return environment([&store](Environment& e) { e.set(store); }); }
    template <class T>
    Node&& environmentObject(T& store) && { environmentObject(store); return std::move(*this); }
    Node& preferredColorScheme(std::optional<ColorScheme> s) & { return environment([s](Environment& e) { e.preferredColorScheme = s; }); }
    Node&& preferredColorScheme(std::optional<ColorScheme> s) && { preferredColorScheme(s); return std::move(*this); }
    Node& locale(std::string l) & { return environment([l = std::move(l)](Environment& e) { e.locale = l; }); }
    Node&& locale(std::string l) && { locale(std::move(l)); return std::move(*this); }

    // ---- presentations
    Node& present(Presentation p) &;
    Node&& present(Presentation p) && { present(std::move(p)); return std::move(*this); }

    Node& sheet(Binding<bool> shown, std::function<Node()> content, std::function<void()> onDismiss = {}) & {
        return present(boolPresentation(PresentationKind::sheet, std::move(shown), std::move(content), std::move(onDismiss)));
    }
    Node&& sheet(Binding<bool> shown, std::function<Node()> content, std::function<void()> onDismiss = {}) && {
        sheet(std::move(shown), std::move(content), std::move(onDismiss));
        return std::move(*this);
    }
    Node& fullScreenCover(Binding<bool> shown, std::function<Node()> content, std::function<void()> onDismiss = {}) & {
        return present(boolPresentation(PresentationKind::fullScreenCover, std::move(shown), std::move(content), std::move(onDismiss)));
    }
    Node&& fullScreenCover(Binding<bool> shown, std::function<Node()> content, std::function<void()> onDismiss = {}) && {
        fullScreenCover(std::move(shown), std::move(content), std::move(onDismiss));
        return std::move(*this);
    }
    // A sheet per item: another item (by identity) is another sheet, with new state.
    template <class T, class Content>
    Node& sheet(Binding<std::optional<T>> item, Content content, std::function<void()> onDismiss = {}) & {
        return present(itemPresentation<T>(PresentationKind::sheet, std::move(item), std::move(content), std::move(onDismiss)));
    }
    template <class T, class Content>
    Node&& sheet(Binding<std::optional<T>> item, Content content, std::function<void()> onDismiss = {}) && {
        sheet(std::move(item), std::move(content), std::move(onDismiss));
        return std::move(*this);
    }
    template <class T, class Content>
    Node& fullScreenCover(Binding<std::optional<T>> item, Content content, std::function<void()> onDismiss = {}) & {
        return present(itemPresentation<T>(PresentationKind::fullScreenCover, std::move(item), std::move(content), std::move(onDismiss)));
    }
    template <class T, class Content>
    Node&& fullScreenCover(Binding<std::optional<T>> item, Content content, std::function<void()> onDismiss = {}) && {
        fullScreenCover(std::move(item), std::move(content), std::move(onDismiss));
        return std::move(*this);
    }
    // Each button first clears the binding, then runs its action.
    Node& alert(std::string title, Binding<bool> shown, std::vector<AlertButton> buttons, std::string message = {}) & {
        return present(dialog(PresentationKind::alert, std::move(title), std::move(shown), std::move(buttons), std::move(message)));
    }
    Node&& alert(std::string title, Binding<bool> shown, std::vector<AlertButton> buttons, std::string message = {}) && {
        alert(std::move(title), std::move(shown), std::move(buttons), std::move(message));
        return std::move(*this);
    }
    Node& confirmationDialog(std::string title, Binding<bool> shown, std::vector<AlertButton> buttons, std::string message = {}) & {
        return present(dialog(PresentationKind::confirmationDialog, std::move(title), std::move(shown), std::move(buttons), std::move(message)));
    }
    Node&& confirmationDialog(std::string title, Binding<bool> shown, std::vector<AlertButton> buttons, std::string message = {}) && {
        confirmationDialog(std::move(title), std::move(shown), std::move(buttons), std::move(message));
        return std::move(*this);
    }
    Node& fileImporter(Binding<bool> shown, std::vector<std::string> types, std::function<void(std::optional<Picked>)> done) &;
    Node&& fileImporter(Binding<bool> shown, std::vector<std::string> types, std::function<void(std::optional<Picked>)> done) && {
        fileImporter(std::move(shown), std::move(types), std::move(done));
        return std::move(*this);
    }
    Node& fileExporter(Binding<bool> shown, Picked document, std::function<void(bool saved)> done) &;
    Node&& fileExporter(Binding<bool> shown, Picked document, std::function<void(bool saved)> done) && {
        fileExporter(std::move(shown), std::move(document), std::move(done));
        return std::move(*this);
    }
    Node& photoPicker(Binding<bool> shown, std::function<void(std::optional<Picked>)> done) &;
    Node&& photoPicker(Binding<bool> shown, std::function<void(std::optional<Picked>)> done) && {
        photoPicker(std::move(shown), std::move(done));
        return std::move(*this);
    }
    Node& camera(Binding<bool> shown, std::function<void(std::optional<Picked>)> done) &;
    Node&& camera(Binding<bool> shown, std::function<void(std::optional<Picked>)> done) && {
        camera(std::move(shown), std::move(done));
        return std::move(*this);
    }

    // ---- reactions
    Node& react(Reaction r) &;
    Node&& react(Reaction r) && { react(std::move(r)); return std::move(*this); }

    Node& onAppear(std::function<void()> f) & { return react(simple(ReactionKind::appear, std::move(f))); }
    Node&& onAppear(std::function<void()> f) && { onAppear(std::move(f)); return std::move(*this); }
    Node& onDisappear(std::function<void()> f) & { return react(simple(ReactionKind::disappear, std::move(f))); }
    Node&& onDisappear(std::function<void()> f) && { onDisappear(std::move(f)); return std::move(*this); }
    // Called with the new value after a render in which `value` differs from the previous render's;
    // not on first appearance.
    template <class T, class F>
    Node& onChange(const T& value, F f) & {
        Reaction r;
        r.kind = ReactionKind::change;
        r.value = AnyValue::of(value);
        r.changed = [f = std::move(f)](const AnyValue& v) { f(*v.get<T>()); };
        return react(std::move(r));
    }
    template <class T, class F>
    Node&& onChange(const T& value, F f) && { onChange(value, std::move(f)); return std::move(*this); }
    // Started after the node appears, cancelled when it disappears; with an identity, also cancelled
    // and started again whenever the identity changes (by equality).
    Node& task(TaskStarter start) & { return task(0, std::move(start)); }
    Node&& task(TaskStarter start) && { task(std::move(start)); return std::move(*this); }
    template <class T>
    Node& task(const T& identity, TaskStarter start) & {
        Reaction r;
        r.kind = ReactionKind::task;
        r.value = AnyValue::of(identity);
        r.task = std::move(start);
        return react(std::move(r));
    }
    template <class T>
    Node&& task(const T& identity, TaskStarter start) && { task(identity, std::move(start)); return std::move(*this); }
    Node& onOpenURL(std::function<void(const std::string&)> f) &;
    Node&& onOpenURL(std::function<void(const std::string&)> f) && { onOpenURL(std::move(f)); return std::move(*this); }
    // Subscribed while the node is shown; the latest render's handler receives.
    template <class T, class F>
    Node& onReceive(Publisher<T>& publisher, F f) & {
        Reaction r;
        r.kind = ReactionKind::receive;
        r.source = &publisher;
        r.subscribe = [&publisher](std::function<void(const void*)> deliver) {
            return publisher.subscribe([deliver = std::move(deliver)](const T& v) { deliver(&v); });
        };
        r.received = [f = std::move(f)](const void* v) { f(*static_cast<const T*>(v)); };
        return react(std::move(r));
    }
    template <class T, class F>
    Node&& onReceive(Publisher<T>& publisher, F f) && { onReceive(publisher, std::move(f)); return std::move(*this); }
    // Plays `haptic` whenever `trigger` changes.
    template <class T>
    Node& sensoryFeedback(Haptic haptic, const T& trigger) & {
        Reaction r;
        r.kind = ReactionKind::feedback;
        r.value = AnyValue::of(trigger);
        r.haptic = haptic;
        return react(std::move(r));
    }
    template <class T>
    Node&& sensoryFeedback(Haptic haptic, const T& trigger) && { sensoryFeedback(haptic, trigger); return std::move(*this); }

private:
    Behaviour& ownBehaviour();
    static Reaction simple(ReactionKind k, std::function<void()> f) {
        Reaction r;
        r.kind = k;
        r.action = std::move(f);
        return r;
    }
    static Presentation boolPresentation(PresentationKind kind, Binding<bool> shown, std::function<Node()> content,
                                         std::function<void()> onDismiss);
    static Presentation dialog(PresentationKind kind, std::string title, Binding<bool> shown,
                               std::vector<AlertButton> buttons, std::string message);
    template <class T, class Content>
    static Presentation itemPresentation(PresentationKind kind, Binding<std::optional<T>> item, Content content,
                                         std::function<void()> onDismiss) {
        Presentation p;
        p.kind = kind;
        p.isShown = [item] { return item.get().has_value(); };
        p.clear = [item] { item.set(std::nullopt); };
        p.identity = [item] {
            auto v = item.get();
            return v ? identityOf(*v) : std::string{};
        };
        p.content = [item, content = std::move(content)]() -> Node {
            auto v = item.get();
            if (!v) return Node{};
            return content(*v);
        };
        p.onDismiss = std::move(onDismiss);
        return p;
    }
};

#undef BRINDLERY_UI_CHAIN

// ---- builders

Node Group(std::vector<Node> children);
Node VStack(std::vector<Node> children);
Node HStack(std::vector<Node> children);
Node ZStack(std::vector<Node> children);
Node Text(std::string text);
Node Label(std::string title, std::string systemImage);
Node SystemImage(std::string name);
Node PhotoImage(std::string fileName);
Node BitmapImage(BitmapRef bitmap);
Node Button(std::string title, std::function<void()> action);
Node Button(Node label, std::function<void()> action);
Node Toggle(std::string title, Binding<bool> isOn);
Node TextField(std::string placeholder, Binding<std::string> text, Axis axis = Axis::horizontal);
Node SecureField(std::string placeholder, Binding<std::string> text);
Node Stepper(std::string title, Binding<double> value, double lower, double upper, double step = 1);
Node Slider(Binding<double> value, double lower, double upper, double step = 0);
Node Menu(std::string title, std::vector<Node> items);
Node Menu(Node label, std::vector<Node> items);
Node List(std::vector<Node> children);
Node Section(std::string header, std::vector<Node> children, std::string footer = {});
Node ScrollView(Node content, Axis axis = Axis::vertical);
Node Grid(std::vector<GridItem> columns, std::vector<Node> children);
Node Spacer();
Node Divider();
Node ProgressView(std::string label = {}, std::optional<double> fraction = std::nullopt);
Node ContentUnavailable(std::string title, std::string systemImage, std::string description = {},
                        std::vector<Node> actions = {});
Node DisclosureGroup(std::string title, Binding<bool> expanded, std::vector<Node> content);
Node Link(std::string title, std::string url);
Node Canvas(std::vector<CanvasCommand> commands);
Node SceneView(std::shared_ptr<FrameSource> source);
Node Tab(std::string title, std::string systemImage, int tag, Node content);
Node TabView(Binding<int> selection, std::vector<Node> tabs);
Node NavigationStack(Node content);
Node Embed(View& view);

// An empty placeholder when `condition` is false, so that the siblings keep their positions.
inline Node When(bool condition, Node node) { return condition ? std::move(node) : Node{}; }

template <class T>
struct Option {
    std::string title;
    T value;
    std::string systemImage = {};
};

template <class T>
Node Picker(std::string title, Binding<T> selection, std::vector<Option<T>> options) {
    Node n;
    n.kind = NodeKind::picker;
    n.text = std::move(title);
    PickerSpec spec;
    const T current = selection.get();
    std::vector<T> values;
    for (std::size_t i = 0; i < options.size(); ++i) {
        spec.options.push_back({options[i].title, options[i].systemImage});
        if (!spec.selected && options[i].value == current) spec.selected = i;
        values.push_back(std::move(options[i].value));
    }
    spec.select = [selection, values = std::move(values)](std::size_t i) {
        if (i < values.size()) selection.set(values[i]);
    };
    n.detail = std::move(spec);
    return n;
}

// A keyed list: each element's node gets the element's key as identity.
template <class Range, class KeyOf, class Make>
Node ForEach(const Range& items, KeyOf keyOf, Make make) {
    std::vector<Node> children;
    for (const auto& item : items) {
        Node n = make(item);
        n.key = identityOf(keyOf(item));
        children.push_back(std::move(n));
    }
    return Group(std::move(children));
}

template <class V, class Make, class Update>
Node Child(Make make, Update update) {
    Node n;
    n.kind = NodeKind::view;
    ViewSpec spec;
    spec.make = [make = std::move(make)]() -> std::unique_ptr<View> { return make(); };
    spec.update = [update = std::move(update)](View& v) { update(static_cast<V&>(v)); };
    spec.type = std::type_index(typeid(V));
    n.detail = std::move(spec);
    return n;
}

template <class V, class Make>
Node Child(Make make) {
    return Child<V>(std::move(make), [](V&) {});
}

std::string_view rawValue(NodeKind kind);

}  // namespace brindlery::ui
