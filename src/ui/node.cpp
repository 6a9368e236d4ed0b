/*
 * Builds the node tree's values and hangs closures on them. Each builder pairs a kind with its
 * payload, and controls with a binding keep both the value read at build time and the binding
 * itself, so the tree is a snapshot that can still write back. Presentations, reactions and
 * environment changes are only recorded here, not run. They all pass through one accessor that
 * first gives the node its own closure record, so changing one copy of a node leaves the others as
 * they were.
 */
#include "ui/node.hpp"

#include "ui/view.hpp"

namespace brindlery::ui {

namespace {

// The kind and the payload type must agree, since nothing checks them against each other. With no
// detail the payload stays monostate, so every `as<T>()` on a real spec gives null and the
// kind-specific modifiers silently do nothing.
Node make(NodeKind kind, std::string text = {}, Payload detail = {}) {
    Node n;
    n.kind = kind;
    n.text = std::move(text);
    n.detail = std::move(detail);
    return n;
}

// Replaces whatever children the node had, so a builder that adds a label or header must append
// instead.
Node withChildren(Node n, std::vector<Node> children) {
    n.children = std::move(children);
    return n;
}

Node asLabel(Node n) {
    n.slot = Slot::label;
    return n;
}

}  // namespace

// Answers by kind alone: a disabled or hidden button still counts as interactive, so callers must
// look at those flags separately.
bool Node::interactive() const {
    switch (kind) {
        case NodeKind::button: case NodeKind::toggle: case NodeKind::textField: case NodeKind::secureField:
        case NodeKind::picker: case NodeKind::stepper: case NodeKind::slider: case NodeKind::menu:
        case NodeKind::disclosureGroup: case NodeKind::link: case NodeKind::tab:
            return true;
        case NodeKind::scrollView:
            // A scroll view takes events only once `refreshable` has given it a starter; the first
            // test guards against a node whose payload is not a ScrollSpec.
            return as<ScrollSpec>() && as<ScrollSpec>()->refresh;
        default:
            return false;
    }
}

// Copy on write. Copying a node copies only the pointer, so two copies start with a use count of
// 2; the first one changed clones the record and the other keeps the old one. Every method that
// adds a closure must come through here, or it would also change the other copies.
Behaviour& Node::ownBehaviour() {
    if (!behaviour) behaviour = std::make_shared<Behaviour>();
    else if (behaviour.use_count() > 1) behaviour = std::make_shared<Behaviour>(*behaviour);
    return *behaviour;
}

// Wraps the item in a holder that carries the placement, then appends it after the existing
// children, so their positions, and with them their handles, do not move. Content appended later
// would come after the holder.
Node& Node::toolbar(ToolbarPlacement placement, Node item) & {
    Node holder = make(NodeKind::toolbarItem, {}, ToolbarItemSpec{placement});
    holder.children.push_back(std::move(item));
    children.push_back(std::move(holder));
    return *this;
}

// Changes are kept in call order and none replaces an earlier one.
Node& Node::environment(std::function<void(Environment&)> change) & {
    ownBehaviour().environment.push_back(std::move(change));
    return *this;
}

Node& Node::present(Presentation p) & {
    ownBehaviour().presentations.push_back(std::move(p));
    return *this;
}

Node& Node::react(Reaction r) & {
    ownBehaviour().reactions.push_back(std::move(r));
    return *this;
}

Node& Node::onOpenURL(std::function<void(const std::string&)> f) & {
    Reaction r;
    r.kind = ReactionKind::openURL;
    r.openURL = std::move(f);
    return react(std::move(r));
}

// The lambdas hold their own copies of the binding, so `isShown` reads the value at the time of
// the call, not the one at build time. `identity` stays empty, which marks the presentation as
// Boolean rather than per item.
Presentation Node::boolPresentation(PresentationKind kind, Binding<bool> shown, std::function<Node()> content,
                                    std::function<void()> onDismiss) {
    Presentation p;
    p.kind = kind;
    p.isShown = [shown] { return shown.get(); };
    p.clear = [shown] { shown.set(false); };
    p.content = std::move(content);
    p.onDismiss = std::move(onDismiss);
    return p;
}

// Dialogs have no content closure or dismiss handler: title, message and buttons describe them
// entirely, so `content` must not be called without a test.
Presentation Node::dialog(PresentationKind kind, std::string title, Binding<bool> shown,
                          std::vector<AlertButton> buttons, std::string message) {
    Presentation p = boolPresentation(kind, std::move(shown), {}, {});
    p.title = std::move(title);
    p.message = std::move(message);
    p.buttons = std::move(buttons);
    return p;
}

Node& Node::fileImporter(Binding<bool> shown, std::vector<std::string> types,
                         std::function<void(std::optional<Picked>)> done) & {
    Presentation p = boolPresentation(PresentationKind::fileImporter, std::move(shown), {}, {});
    p.contentTypes = std::move(types);
    p.picked = std::move(done);
    return present(std::move(p));
}

Node& Node::fileExporter(Binding<bool> shown, Picked document, std::function<void(bool)> done) & {
    Presentation p = boolPresentation(PresentationKind::fileExporter, std::move(shown), {}, {});
    p.document = std::move(document);
    p.exported = std::move(done);
    return present(std::move(p));
}

Node& Node::photoPicker(Binding<bool> shown, std::function<void(std::optional<Picked>)> done) & {
    Presentation p = boolPresentation(PresentationKind::photoPicker, std::move(shown), {}, {});
    p.picked = std::move(done);
    return present(std::move(p));
}

Node& Node::camera(Binding<bool> shown, std::function<void(std::optional<Picked>)> done) & {
    Presentation p = boolPresentation(PresentationKind::camera, std::move(shown), {}, {});
    p.picked = std::move(done);
    return present(std::move(p));
}

Node Group(std::vector<Node> children) { return withChildren(make(NodeKind::group), std::move(children)); }
Node VStack(std::vector<Node> children) { return withChildren(make(NodeKind::vstack, {}, StackSpec{}), std::move(children)); }
Node HStack(std::vector<Node> children) { return withChildren(make(NodeKind::hstack, {}, StackSpec{}), std::move(children)); }
Node ZStack(std::vector<Node> children) { return withChildren(make(NodeKind::zstack, {}, StackSpec{}), std::move(children)); }
Node Text(std::string text) { return make(NodeKind::text, std::move(text)); }
Node Label(std::string title, std::string systemImage) {
    return make(NodeKind::label, std::move(title), LabelSpec{std::move(systemImage)});
}
Node SystemImage(std::string name) {
    ImageSpec spec;
    spec.source = ImageSource::system;
    spec.name = std::move(name);
    return make(NodeKind::image, {}, std::move(spec));
}
Node PhotoImage(std::string fileName) {
    ImageSpec spec;
    spec.source = ImageSource::photo;
    spec.name = std::move(fileName);
    return make(NodeKind::image, {}, std::move(spec));
}
Node BitmapImage(BitmapRef bitmap) {
    ImageSpec spec;
    spec.source = ImageSource::bitmap;
    // The key is copied before the bitmap is moved on the next line; the other order would read a
    // moved-from string.
    spec.name = bitmap.key;
    spec.bitmap = std::move(bitmap);
    return make(NodeKind::image, {}, std::move(spec));
}
Node Button(std::string title, std::function<void()> action) {
    ButtonSpec spec;
    spec.action = std::move(action);
    return make(NodeKind::button, std::move(title), std::move(spec));
}
Node Button(Node label, std::function<void()> action) {
    // The explicit `std::string{}` selects the title overload. The node's own text stays empty and
    // the caption lives in the child with the label slot.
    Node n = Button(std::string{}, std::move(action));
    n.children.push_back(asLabel(std::move(label)));
    return n;
}
Node Toggle(std::string title, Binding<bool> isOn) {
    // Read before the binding is moved into the payload.
    const bool on = isOn.get();
    return make(NodeKind::toggle, std::move(title), ToggleSpec{on, std::move(isOn)});
}
Node TextField(std::string placeholder, Binding<std::string> text, Axis axis) {
    TextFieldSpec spec;
    spec.placeholder = std::move(placeholder);
    spec.value = text.get();
    spec.binding = std::move(text);
    spec.axis = axis;
    return make(NodeKind::textField, {}, std::move(spec));
}
// Shares the text field's payload, so `lines` and `onSubmit` work here too; only the kind tells
// them apart, and `value` holds the typed text in clear.
Node SecureField(std::string placeholder, Binding<std::string> text) {
    Node n = TextField(std::move(placeholder), std::move(text));
    n.kind = NodeKind::secureField;
    return n;
}
Node Stepper(std::string title, Binding<double> value, double lower, double upper, double step) {
    // The spec's order is value, step, lower, upper, unlike the parameters. A braced list is
    // evaluated left to right, so `get()` runs before the binding is moved.
    StepperSpec spec{value.get(), step, lower, upper, std::move(value)};
    return make(NodeKind::stepper, std::move(title), std::move(spec));
}
Node Slider(Binding<double> value, double lower, double upper, double step) {
    SliderSpec spec{value.get(), lower, upper, step, std::move(value)};
    return make(NodeKind::slider, {}, std::move(spec));
}
Node Menu(std::string title, std::vector<Node> items) {
    return withChildren(make(NodeKind::menu, std::move(title)), std::move(items));
}
// The label takes position 0, so three items sit at positions 1 to 3; code that walks the items
// must skip the label by its slot.
Node Menu(Node label, std::vector<Node> items) {
    Node n = make(NodeKind::menu);
    n.children.push_back(asLabel(std::move(label)));
    for (auto& i : items) n.children.push_back(std::move(i));
    return n;
}
Node List(std::vector<Node> children) { return withChildren(make(NodeKind::list), std::move(children)); }
// An empty header or footer adds no child. With both and two children the positions are header 0,
// content 1 and 2, footer 3; without the header the content starts at 0. A header that comes and
// goes therefore shifts the handles of children without a key.
Node Section(std::string header, std::vector<Node> children, std::string footer) {
    Node n = make(NodeKind::section);
    if (!header.empty()) {
        Node h = Text(std::move(header)).trait(Trait::header);
        h.slot = Slot::header;
        n.children.push_back(std::move(h));
    }
    for (auto& c : children) n.children.push_back(std::move(c));
    if (!footer.empty()) {
        Node f = Text(std::move(footer));
        f.slot = Slot::footer;
        n.children.push_back(std::move(f));
    }
    return n;
}
Node ScrollView(Node content, Axis axis) {
    ScrollSpec spec;
    spec.axis = axis;
    return withChildren(make(NodeKind::scrollView, {}, std::move(spec)), {std::move(content)});
}
Node Grid(std::vector<GridItem> columns, std::vector<Node> children) {
    GridSpec spec;
    spec.columns = std::move(columns);
    return withChildren(make(NodeKind::grid, {}, std::move(spec)), std::move(children));
}
Node Spacer() { return make(NodeKind::spacer); }
Node Divider() { return make(NodeKind::divider); }
Node ProgressView(std::string label, std::optional<double> fraction) {
    return make(NodeKind::progress, std::move(label), ProgressSpec{fraction});
}
Node ContentUnavailable(std::string title, std::string systemImage, std::string description, std::vector<Node> actions) {
    return withChildren(make(NodeKind::contentUnavailable, std::move(title),
                             ContentUnavailableSpec{std::move(systemImage), std::move(description)}),
                        std::move(actions));
}
// The content is attached whether or not the group is open; `expanded` only records the state.
Node DisclosureGroup(std::string title, Binding<bool> expanded, std::vector<Node> content) {
    const bool open = expanded.get();
    return withChildren(make(NodeKind::disclosureGroup, std::move(title), DisclosureSpec{open, std::move(expanded)}),
                        std::move(content));
}
Node Link(std::string title, std::string url) {
    return make(NodeKind::link, std::move(title), LinkSpec{std::move(url), {}});
}
Node Canvas(std::vector<CanvasCommand> commands) {
    return make(NodeKind::canvas, {}, CanvasSpec{std::move(commands)});
}
Node SceneView(std::shared_ptr<FrameSource> source) {
    return make(NodeKind::sceneView, {}, SceneSpec{std::move(source)});
}
Node Tab(std::string title, std::string systemImage, int tag, Node content) {
    return withChildren(make(NodeKind::tab, std::move(title), TabSpec{std::move(systemImage), tag}), {std::move(content)});
}
Node TabView(Binding<int> selection, std::vector<Node> tabs) {
    const int current = selection.get();
    return withChildren(make(NodeKind::tabView, {}, TabViewSpec{current, std::move(selection)}), std::move(tabs));
}
Node NavigationStack(Node content) {
    return withChildren(make(NodeKind::navigationStack, {}, NavigationSpec{}), {std::move(content)});
}
// Only the address is kept, so the view must outlive the tree. `make` and `update` stay empty,
// which sets this apart from a `Child` node. For a polymorphic View, `typeid` on the reference
// gives the derived type.
Node Embed(View& view) {
    ViewSpec spec;
    spec.member = &view;
    spec.type = std::type_index(typeid(view));
    return make(NodeKind::view, {}, std::move(spec));
}

// The table is indexed by the enum's value, so it must follow the order of NodeKind exactly:
// `menu` is 14 and `names[14]` is "menu". A kind inserted in one place only would misname all
// those after it. The views point at static literals and stay valid.
std::string_view rawValue(NodeKind kind) {
    static constexpr std::string_view names[] = {
        "group", "vstack", "hstack", "zstack", "text", "label", "image", "button", "toggle", "textField",
        "secureField", "picker", "stepper", "slider", "menu", "list", "section", "scrollView", "grid",
        "spacer", "divider", "progress", "contentUnavailable", "disclosureGroup", "link", "canvas",
        "sceneView", "tabView", "tab", "navigationStack", "toolbarItem", "view"};
    auto i = static_cast<std::size_t>(kind);
    // A value past the table gives an empty view instead of reading out of bounds.
    return i < std::size(names) ? names[i] : std::string_view{};
}

}  // namespace brindlery::ui
