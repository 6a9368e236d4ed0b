/*
 * Lets a test act on a window and see the outcome at once. An event aimed at an element has its
 * key looked up among the top nodes, goes to the window, and is followed by settle(), which
 * alternates rendering with queue work until a pass runs no job. The poster set in the constructor
 * decides whether the window's jobs land in queue_ or in the given runtime.
 */
#include "ui/probe.hpp"

namespace brindlery::ui {

namespace {

// Jobs that keep posting jobs would never let a test end.
constexpr std::size_t maxJobs = 100000;

// Kinds outside this list give an empty string, so texts() leaves them out and a non-empty key
// finds them only by identifier or accessibility label.
std::string shownText(const Node& n) {
    switch (n.kind) {
        case NodeKind::text: case NodeKind::label: case NodeKind::button: case NodeKind::toggle:
        case NodeKind::link: case NodeKind::tab: case NodeKind::menu: case NodeKind::picker:
        case NodeKind::stepper: case NodeKind::disclosureGroup: case NodeKind::contentUnavailable:
        case NodeKind::progress:
            return n.text;
        default:
            return {};
    }
}

}  // namespace

void ManualQueue::after(double seconds, std::function<void()> job) {
    // The sequence number breaks ties, so timers due at the same moment run in the order they were
    // added. A negative delay counts as zero, yet even then the job waits for advance(), since
    // drain() looks only at ready_.
    timers_.emplace(std::make_pair(now_ + (seconds > 0 ? seconds : 0), sequence_++), std::move(job));
}

std::size_t ManualQueue::drain() {
    std::size_t ran = 0;
    while (!ready_.empty()) {
        if (++ran > maxJobs) throw UiFailure(UiError::notSettled);
        auto job = std::move(ready_.front());
        ready_.pop_front();
        job();
    }
    return ran;
}

void ManualQueue::advance(double seconds) {
    const double end = now_ + (seconds > 0 ? seconds : 0);
    // Ready jobs go first, at the old time, so a timer they add can still fall due in this call.
    drain();
    while (!timers_.empty() && timers_.begin()->first.first <= end) {
        auto it = timers_.begin();
        // The clock stops at each due time, so delays set by the job count from there: in
        // advance(5) from 0, a timer due at 2 that calls after(3) adds one due at 5, which still
        // runs here.
        now_ = it->first.first;
        auto job = std::move(it->second);
        timers_.erase(it);
        job();
        drain();
    }
    now_ = end;
}

Probe::Probe(View& root, Environment env) : window_(root, std::move(env)) {
    window_.setPoster([this](std::function<void()> job) { queue_.post(std::move(job)); });
    settle();
}

Probe::Probe(View& root, platform::runtime::Runtime& runtime, Environment env)
    : runtime_(&runtime), window_(root, std::move(env)) {
    window_.setPoster([this](std::function<void()> job) { runtime_->post(std::move(job)); });
    settle();
}

void Probe::settle() {
    for (std::size_t round = 0;; ++round) {
        // drain() bounds a single run of the queue; this bounds the rounds, for a render that
        // posts a new job each time.
        if (round > maxJobs) throw UiFailure(UiError::notSettled);
        window_.renderIfNeeded();
        std::size_t ran = runtime_ ? runtime_->runUntilIdle() : queue_.drain();
        if (ran == 0) break;
        window_.render();  // the jobs may have written state the window was not told about
    }
}

void Probe::advance(double seconds) {
    if (runtime_) {
        runtime_->advance(std::chrono::duration_cast<platform::runtime::Duration>(
            std::chrono::duration<double>(seconds)));
    } else {
        queue_.advance(seconds);
    }
    // Timers may have changed state without marking the window, so it renders regardless; settle()
    // starts with a render only if needed.
    window_.render();
    settle();
}

const Node* Probe::lookup(const std::string& key) const {
    // Identifiers are tried on all nodes before any text, so a later node with a matching
    // identifier beats an earlier one showing that text.
    auto nodes = window_.topNodes();
    for (const Node* n : nodes)
        if (n->mods.accessibility.identifier == key) return n;
    for (const Node* n : nodes)
        if (shownText(*n) == key || (!n->mods.accessibility.label.empty() && n->mods.accessibility.label == key))
            return n;
    return nullptr;
}

bool Probe::exists(const std::string& key) const { return lookup(key) != nullptr; }

const Node& Probe::node(const std::string& key) const {
    const Node* n = lookup(key);
    if (!n) throw UiFailure(UiError::unknownElement, " (" + key + ")");
    return *n;
}

std::string Probe::handle(const std::string& key) const {
    const Node& n = node(key);
    std::string h = window_.interactiveAncestor(n.handle);
    return h.empty() ? n.handle : h;
}

bool Probe::tap(const std::string& key) {
    bool ok = window_.tap(handle(key));
    settle();
    return ok;
}

bool Probe::type(const std::string& key, const std::string& text) {
    bool ok = window_.editText(handle(key), text);
    settle();
    return ok;
}

bool Probe::submit(const std::string& key) {
    bool ok = window_.submit(handle(key));
    settle();
    return ok;
}

bool Probe::toggle(const std::string& key, bool on) {
    bool ok = window_.setToggle(handle(key), on);
    settle();
    return ok;
}

bool Probe::pick(const std::string& key, const std::string& optionTitle) {
    const std::string h = handle(key);
    const Node* n = window_.find(h);
    const auto* spec = n ? n->as<PickerSpec>() : nullptr;
    if (!spec) throw UiFailure(UiError::wrongKind, " (" + key + ")");
    // The title becomes an index: with options A and B, choosing B calls pick(h, 1). Of equal
    // titles the first wins.
    for (std::size_t i = 0; i < spec->options.size(); ++i) {
        if (spec->options[i].title == optionTitle) {
            bool ok = window_.pick(h, i);
            settle();
            return ok;
        }
    }
    throw UiFailure(UiError::unknownElement, " (" + optionTitle + ")");
}

bool Probe::setValue(const std::string& key, double value) {
    bool ok = window_.setValue(handle(key), value);
    settle();
    return ok;
}

bool Probe::pullToRefresh(const std::string& key) {
    const Node& n = node(key);
    // Goes to the matched node itself, without the step to an interactive ancestor that handle()
    // makes.
    bool ok = window_.refresh(n.handle);
    settle();
    return ok;
}

bool Probe::dismiss() {
    bool ok = window_.dismiss();
    settle();
    return ok;
}

void Probe::completePicker(std::optional<Picked> picked) {
    window_.completePicker(std::move(picked));
    settle();
}

void Probe::completeExport(bool saved) {
    window_.completeExport(saved);
    settle();
}

void Probe::openURL(const std::string& url) {
    window_.openURL(url);
    settle();
}

std::vector<std::string> Probe::texts() const {
    std::vector<std::string> out;
    for (const Node* n : window_.topNodes()) {
        // lookup() makes no such check, so exists() can be true for a hidden text that shows()
        // denies.
        if (n->mods.hidden) continue;
        std::string t = shownText(*n);
        if (!t.empty()) out.push_back(std::move(t));
    }
    return out;
}

bool Probe::shows(const std::string& text) const {
    for (const auto& t : texts())
        if (t == text) return true;
    return false;
}

}  // namespace brindlery::ui
