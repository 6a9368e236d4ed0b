#pragma once
// The system icon names the shell can draw. A name outside the set still renders (as a placeholder)
// and the window reports it, so a typo in a screen shows up in its tests.

#include <string>
#include <string_view>
#include <vector>

namespace brindlery::ui {

bool isKnownSymbol(std::string_view name);
// For icon sets added by other subsystems (weather symbols); call before the first render.
void registerSymbol(std::string name);
// Every name known so far, sorted; renderers check their drawings against it.
std::vector<std::string> knownSymbols();

}  // namespace brindlery::ui
