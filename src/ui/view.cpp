/*
 * Passes a body's watch request on to the window rendering it.
 */
#include "ui/view.hpp"

#include "ui/window.hpp"

namespace brindlery::ui {

void Context::observe(const Observable& o) const { window_.observe(o); }

}  // namespace brindlery::ui
