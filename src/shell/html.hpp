#pragma once
// Server-side rendering of a window's node tree to HTML.
//
// Stacks become flex boxes, palette colours CSS variables defined per colour scheme (so a subtree
// in the other scheme only redefines them), text styles sizes scaled by `--ts`, the text-size
// setting in force. Every interactive element carries its node's stable handle in `data-h`; the
// page posts events with it. The output depends only on the tree, so two equal renders give
// byte-equal HTML and the shell can skip announcing an unchanged page.

#include <string>

#include "ui/window.hpp"

namespace brindlery::shell {

// The scale a text-size setting applies to the text styles (1 at the default, "large").
double textScale(ui::DynamicTypeSize size);

// The root element (`#bry-root`) holding the window's root tree and its presentations, topmost last.
std::string renderWindow(ui::Window& window);

// One tree under a given environment, without presentations (benchmarks, tests of the mapping).
std::string renderTree(const ui::Node& root, const ui::Environment& env);

}  // namespace brindlery::shell
