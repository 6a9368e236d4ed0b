#pragma once
// Strict reading of records from JSON values.
//
// A missing required key, null where a value is required, a value of the wrong JSON type, a number
// with a fraction or out of range for an integer, a Boolean read from a number (or the reverse) and
// a text that is not exactly one of an enumeration's raw names all fail the whole read with a
// JsonError naming the key path. An optional key that is missing or null reads as absent. Unknown
// keys are never looked at.
//
// Numbers: an integer accepts a JSON integer, or a number written with a zero fraction or an
// exponent ("2.0", "1e3"), as long as it fits the target type; 2.5 is refused. A double accepts
// any JSON number. A Date is read as a double by the dates layer's callers.
//
//     Forecast forecastFrom(const Reader& r) {
//         return {r.required<double>("low"), r.required<double>("high"), r.required<std::int64_t>("rain"), …};
//     }
//     Garment g{.name = r.required<std::string>("name"),
//               .category = r.requiredEnum<Category>("category", fromRaw),
//               .photo = r.optional<std::string>("photo"), …};
//     r.required("journal", arrayOf(savedFitFrom));
//     r.required("occasions", mapOf(enumeration<Occasion>(fromRaw)));

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/json_issue.hpp"
#include "platform/json/value.hpp"

namespace brindlery::platform::json {

// An enumeration's strict raw-value reader, such as `fromRaw<Category>`.
template <class E>
using RawReader = std::optional<E> (*)(std::string_view);

class Reader;

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

template <class T>
inline constexpr bool isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
T readInteger(const Value& value, const Path& path) {
    using Limits = std::numeric_limits<T>;
    switch (value.type()) {
        case Value::value_t::number_integer: {
            const std::int64_t n = value.get_ref<const Value::number_integer_t&>();
            if (!std::in_range<T>(n)) fail(JsonIssue::outOfRange, path);
            return static_cast<T>(n);
        }
        case Value::value_t::number_unsigned: {
            const std::uint64_t n = value.get_ref<const Value::number_unsigned_t&>();
            if (!std::in_range<T>(n)) fail(JsonIssue::outOfRange, path);
            return static_cast<T>(n);
        }
        case Value::value_t::number_float: {
            const double n = value.get_ref<const Value::number_float_t&>();
            if (!std::isfinite(n) || n != std::trunc(n)) fail(JsonIssue::notInteger, path);
            // Compare in double: both bounds below are exact powers of two, so no rounding creeps in.
            const double low = std::is_signed_v<T> ? -std::ldexp(1.0, Limits::digits) : 0.0;
            const double high = std::ldexp(1.0, Limits::digits);
            if (n < low || n >= high) fail(JsonIssue::outOfRange, path);
            return static_cast<T>(n);
        }
        default: fail(JsonIssue::wrongType, path, "entier attendu");
    }
}

// The element readers accept either a `(const Value&, const Path&)` callable or a record reader
// taking a `const Reader&`; this runs either.
template <class F>
decltype(auto) invoke(F& read, const Value& value, const Path& path);

}  // namespace detail

template <class F>
auto decodeArray(const Value& value, const Path& path, F read);
template <class F>
auto decodeMap(const Value& value, const Path& path, F read);

// Reads one value as T: std::string, bool, an integer type, double, or std::vector / std::map
// (string keys) of those.
template <class T>
T decode(const Value& value, const Path& path = {}) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) fail(JsonIssue::wrongType, path, "texte attendu");
        return value.get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) fail(JsonIssue::wrongType, path, "booléen attendu");
        return value.get<bool>();
    } else if constexpr (detail::isInteger<T>) {
        return detail::readInteger<T>(value, path);
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.is_number()) fail(JsonIssue::wrongType, path, "nombre attendu");
        return value.get<double>();
    } else if constexpr (detail::IsVector<T>::value) {
        using Element = typename T::value_type;
        return decodeArray(value, path, [](const Value& v, const Path& p) { return decode<Element>(v, p); });
    } else if constexpr (detail::IsStringMap<T>::value) {
        using Element = typename T::mapped_type;
        return decodeMap(value, path, [](const Value& v, const Path& p) { return decode<Element>(v, p); });
    } else {
        static_assert(sizeof(T) == 0, "no JSON reading for this type");
    }
}

// An array, each element read by `read`.
template <class F>
auto decodeArray(const Value& value, const Path& path, F read) {
    using Element = std::decay_t<decltype(detail::invoke(read, value, path))>;
    if (!value.is_array()) fail(JsonIssue::wrongType, path, "liste attendue");
    std::vector<Element> out;
    out.reserve(value.size());
    std::size_t position = 0;
    for (const Value& element : value) {
        const Path at = path.index(position++);
        out.push_back(detail::invoke(read, element, at));
    }
    return out;
}

// An object taken as a map from its keys, each value read by `read`.
template <class F>
auto decodeMap(const Value& value, const Path& path, F read) {
    using Element = std::decay_t<decltype(detail::invoke(read, value, path))>;
    if (!value.is_object()) fail(JsonIssue::wrongType, path, "objet attendu");
    std::map<std::string, Element> out;
    for (const auto& [key, element] : value.get_ref<const Value::object_t&>()) {
        const Path at = path.key(key);
        out.emplace_hint(out.end(), key, detail::invoke(read, element, at));
    }
    return out;
}

template <class E>
E decodeEnum(const Value& value, const Path& path, RawReader<E> fromRaw) {
    if (!value.is_string()) fail(JsonIssue::wrongType, path, "texte attendu");
    if (auto parsed = fromRaw(value.get_ref<const std::string&>())) return *parsed;
    fail(JsonIssue::unknownValue, path);
}

// Element readers to hand to Reader::required / optional, arrayOf and mapOf.
template <class F>
auto arrayOf(F read) {
    return [read](const Value& value, const Path& path) { return decodeArray(value, path, read); };
}
template <class F>
auto mapOf(F read) {
    return [read](const Value& value, const Path& path) { return decodeMap(value, path, read); };
}
template <class E>
auto enumeration(RawReader<E> fromRaw) {
    return [fromRaw](const Value& value, const Path& path) { return decodeEnum<E>(value, path, fromRaw); };
}

// The keys of one JSON object. The Reader refers to the value and to the path it was given: both
// must outlive it (they do when records are read by nested calls).
class Reader {
public:
    // Throws wrongType when `value` is not an object.
    explicit Reader(const Value& value, const Path& path = {});

    template <class T>
    T required(std::string_view key) const {
        const Path at = path_.key(key);
        return decode<T>(requiredValue(key, at), at);
    }
    template <class T>
    std::optional<T> optional(std::string_view key) const {
        const Path at = path_.key(key);
        if (const Value* found = optionalValue(key)) return decode<T>(*found, at);
        return std::nullopt;
    }

    // A value read by an element reader: arrayOf(…), mapOf(…), enumeration<E>(…), or a record
    // reader taking a `const Reader&`.
    template <class F>
    auto required(std::string_view key, F read) const {
        const Path at = path_.key(key);
        return detail::invoke(read, requiredValue(key, at), at);
    }
    template <class F>
    auto optional(std::string_view key, F read) const
        -> std::optional<std::decay_t<decltype(detail::invoke(read, std::declval<const Value&>(),
                                                              std::declval<const Path&>()))>> {
        const Path at = path_.key(key);
        if (const Value* found = optionalValue(key)) return detail::invoke(read, *found, at);
        return std::nullopt;
    }

    template <class E>
    E requiredEnum(std::string_view key, RawReader<E> fromRaw) const {
        const Path at = path_.key(key);
        return decodeEnum<E>(requiredValue(key, at), at, fromRaw);
    }
    template <class E>
    std::optional<E> optionalEnum(std::string_view key, RawReader<E> fromRaw) const {
        const Path at = path_.key(key);
        if (const Value* found = optionalValue(key)) return decodeEnum<E>(*found, at, fromRaw);
        return std::nullopt;
    }

    const Value& value() const { return value_; }
    const Path& path() const { return path_; }

private:
    const Value& requiredValue(std::string_view key, const Path& at) const;  // present and not null
    const Value* optionalValue(std::string_view key) const;                 // nullptr when missing or null

    const Value& value_;
    const Value::object_t& object_;
    Path path_;
};

namespace detail {

template <class F>
decltype(auto) invoke(F& read, const Value& value, const Path& path) {
    if constexpr (std::is_invocable_v<F&, const Reader&>) {
        const Reader reader(value, path);
        return read(reader);
    } else {
        return read(value, path);
    }
}

}  // namespace detail

}  // namespace brindlery::platform::json
