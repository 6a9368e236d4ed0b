#pragma once

namespace brindlery::app {

inline constexpr const char* kVersion = "0.1.0";

}  // namespace brindlery::app
