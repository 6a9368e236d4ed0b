#pragma once
// The values a setting can hold. Types are kept apart exactly: a Bool is never read as an Int, an
// Int never as a Double, so that callers can tell "not set" from "set to something else".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/bytes.hpp"

namespace brindlery::platform::defaults {

using StringArray = std::vector<std::string>;

// What a dictionary entry may hold.
using Scalar = std::variant<bool, std::int64_t, double, std::string, Bytes, StringArray>;
using Dictionary = std::map<std::string, Scalar>;

using Value = std::variant<bool, std::int64_t, double, std::string, Bytes, StringArray, Dictionary>;

enum class Presence { absent, wrongType, present };

// The answer of a typed read: nothing stored, something of another type stored, or the value.
template <class T>
struct Read {
    Presence presence = Presence::absent;
    std::optional<T> value;  // set exactly when presence == present

    bool isAbsent() const { return presence == Presence::absent; }
    bool isWrongType() const { return presence == Presence::wrongType; }
    T valueOr(T fallback) const { return value ? *value : std::move(fallback); }

    bool operator==(const Read&) const = default;
};

}  // namespace brindlery::platform::defaults
