#pragma once
// The raw-value helpers shared by this folder's closed enumerations.

#include <optional>
#include <span>
#include <string_view>

namespace brindlery::platform::system {

template <class E>
inline constexpr std::span<const E> allCases{};

// An exact, case-sensitive match of the whole raw value.
template <class E>
std::optional<E> fromRaw(std::string_view raw) {
    for (E e : allCases<E>) {
        if (rawValue(e) == raw) return e;
    }
    return std::nullopt;
}

}  // namespace brindlery::platform::system
