#pragma once
// The text of the settings file. Every value is an object with one key naming its type, so that
// types survive the round trip exactly:
//   {"bool": true}  {"int": 3}  {"double": 0.5}  {"string": "…"}  {"data": "<base64>"}
//   {"strings": ["…"]}  {"dictionary": {"name": {"string": "…"}, …}}
// JSON has no infinities or NaN; those doubles are written as the strings "Infinity", "-Infinity"
// and "NaN".

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/value.hpp"

namespace brindlery::platform::defaults {

using Settings = std::map<std::string, Value, std::less<>>;

// Throws Error<DefaultsIssue>(invalidText) when a key or a text is not valid UTF-8.
std::string encodeSettings(const Settings& settings);

// Nothing when the text is not exactly a settings file.
std::optional<Settings> decodeSettings(std::string_view text);

}  // namespace brindlery::platform::defaults
