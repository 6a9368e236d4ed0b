#pragma once
// The test driver of screens: a window on a deterministic main queue with a virtual clock, found
// elements by accessibility identifier or shown text, and the events a person would cause.
//
// Every action settles before returning: it runs the main queue (without advancing the clock) and
// renders until nothing is left to do; work that ran on the queue (a task resuming and writing a
// view's members) is followed by a render. `advance(seconds)` moves the clock and runs what fell due.
// Elements are looked up in the topmost layer only, as a person can only reach what is on top.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "ui/window.hpp"

namespace brindlery::ui {

class ManualQueue {
public:
    void post(std::function<void()> job) { ready_.push_back(std::move(job)); }
    void after(double seconds, std::function<void()> job);
    double now() const noexcept { return now_; }
    // Runs ready jobs (and those they post) until none is left; returns how many ran.
    std::size_t drain();
    // Moves the clock forward, running timers in order of their due time.
    void advance(double seconds);
    bool idle() const noexcept { return ready_.empty(); }
    std::size_t pendingTimers() const noexcept { return timers_.size(); }

private:
    std::deque<std::function<void()>> ready_;
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> timers_;
    std::uint64_t sequence_ = 0;
    double now_ = 0;
};

class Probe {
public:
    // On the probe's own queue and clock.
    explicit Probe(View& root, Environment env = {});
    // On a runtime in manual mode: its main queue, virtual clock and background lanes.
    Probe(View& root, platform::runtime::Runtime& runtime, Environment env = {});

    Window& window() noexcept { return window_; }
    ManualQueue& queue() noexcept { return queue_; }

    // ---- finding: the accessibility identifier first, then the shown text or accessibility label.
    bool exists(const std::string& idOrText) const;
    // Throws Error<UiError> when nothing matches.
    const Node& node(const std::string& idOrText) const;
    std::string handle(const std::string& idOrText) const;

    // ---- events; false when refused (disabled, or the sheet refuses to be swiped away)
    bool tap(const std::string& idOrText);
    bool type(const std::string& idOrText, const std::string& text);
    bool submit(const std::string& idOrText);
    bool toggle(const std::string& idOrText, bool on);
    bool pick(const std::string& idOrText, const std::string& optionTitle);
    bool setValue(const std::string& idOrText, double value);
    bool pullToRefresh(const std::string& idOrText);
    bool dismiss();
    void completePicker(std::optional<Picked> picked);
    void completeExport(bool saved);
    void openURL(const std::string& url);

    // ---- time
    void settle();
    void advance(double seconds);

    // ---- reading
    std::vector<std::string> texts() const;  // texts of the topmost layer, in tree order
    bool shows(const std::string& text) const;
    const std::vector<Layer>& presentations() const { return window_.layers(); }
    const Layer* top() const { return window_.layers().empty() ? nullptr : &window_.layers().back(); }
    const EventLog& log() const { return window_.log(); }
    const std::set<std::string>& unknownSymbols() const { return window_.unknownSymbols(); }

private:
    const Node* lookup(const std::string& idOrText) const;

    ManualQueue queue_;
    platform::runtime::Runtime* runtime_ = nullptr;
    Window window_;
};

}  // namespace brindlery::ui
