#pragma once
// Our own drawings of the system icon names the screens use: SVG markup on a 24-point grid, in the
// current text colour. A name without a drawing gets a placeholder (and the window reports it).

#include <string>
#include <string_view>
#include <vector>

namespace brindlery::shell {

// The inner markup (paths) of the icon, or none when we have no drawing for the name.
const std::string* iconMarkup(std::string_view name);
// A whole <svg> element for the name, the placeholder when unknown.
std::string iconSvg(std::string_view name);
std::vector<std::string> drawnIcons();

}  // namespace brindlery::shell
