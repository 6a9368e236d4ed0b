#pragma once
// A screen or a piece of one. State is plain members; inputs are members the parent sets before the
// body is asked for (through `Child`'s update or directly on a member view). See node.hpp for how
// child views are kept.

#include <vector>

#include "ui/environment.hpp"
#include "ui/node.hpp"
#include "ui/observable.hpp"

namespace brindlery::ui {

class Window;

// What a body may read while it builds its tree.
class Context {
public:
    Context(Window& window, const Environment& env) : window_(window), env_(env) {}

    const Environment& env() const noexcept { return env_; }

    // The store of type T from the environment, watched: the window renders again when it changes.
    // Throws Error<UiError> when no ancestor provided it.
    template <class T>
    T& store() const;

    // Renders again whenever `o` notifies, for as long as the last render asked for it.
    void observe(const Observable& o) const;

    Window& window() const noexcept { return window_; }

private:
    Window& window_;
    const Environment& env_;
};

class View {
public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View() = default;

    virtual Node body(Context& ctx) = 0;
};

}  // namespace brindlery::ui
