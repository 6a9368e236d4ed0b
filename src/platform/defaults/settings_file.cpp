/*
 * Converts settings to tagged JSON text and back. Encoding visits each variant and picks the tag
 * from the type held; decoding picks the type from the tag and checks that the content fits it. A
 * dictionary's entries go through the scalar decoder, so dictionaries nest one level only.
 * Decoding is all or nothing: one bad entry makes the whole text unreadable, and no partial
 * settings are returned.
 */
#include "platform/defaults/settings_file.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/error.hpp"
#include "platform/crypto/base64.hpp"
#include "platform/defaults/defaults_issue.hpp"

namespace brindlery::platform::defaults {

namespace {

using nlohmann::json;

json encodeDouble(double d) {
    // Left as numbers, NaN and the infinities would be dumped as null, which decodeDouble()
    // refuses.
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return d;
}

// Declared ahead because it and encodeDictionary() call each other. V is Value for a setting and
// Scalar for a dictionary entry.
template <class V>
json encodeValue(const V& value);

json encodeDictionary(const Dictionary& dictionary) {
    json object = json::object();
    for (const auto& [key, entry] : dictionary) object[key] = encodeValue(entry);
    return object;
}

template <class V>
json encodeValue(const V& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            // A list holding one pair that starts with a string becomes an object, so each branch
            // yields a single key, as in {"int": 3}.
            if constexpr (std::is_same_v<T, bool>) return {{"bool", v}};
            else if constexpr (std::is_same_v<T, std::int64_t>) return {{"int", v}};
            else if constexpr (std::is_same_v<T, double>) return {{"double", encodeDouble(v)}};
            else if constexpr (std::is_same_v<T, std::string>) return {{"string", v}};
            else if constexpr (std::is_same_v<T, Bytes>) return {{"data", crypto::base64Encode(v)}};
            else if constexpr (std::is_same_v<T, StringArray>) return {{"strings", v}};
            else return {{"dictionary", encodeDictionary(v)}};
        },
        value);
}

std::optional<double> decodeDouble(const json& j) {
    // A number without fraction or exponent does not parse as a float, so {"double": 1} is
    // refused; the encoder writes 1.0 as "1.0".
    if (j.is_number_float()) return j.get<double>();
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<double>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

std::optional<Scalar> decodeScalar(const std::string& tag, const json& j) {
    if (tag == "bool" && j.is_boolean()) return Scalar(j.get<bool>());
    if (tag == "int") {
        // The parser stores 3 as unsigned and -3 as signed, so both forms are accepted. An
        // unsigned number above 9223372036854775807 does not fit and is refused.
        if (j.is_number_integer() && !j.is_number_unsigned()) return Scalar(j.get<std::int64_t>());
        if (j.is_number_unsigned() && j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return Scalar(static_cast<std::int64_t>(j.get<std::uint64_t>()));
        return std::nullopt;
    }
    if (tag == "double") {
        if (auto d = decodeDouble(j)) return Scalar(*d);
        return std::nullopt;
    }
    if (tag == "string" && j.is_string()) return Scalar(j.get<std::string>());
    if (tag == "data" && j.is_string()) {
        if (auto bytes = crypto::base64Decode(j.get_ref<const std::string&>())) return Scalar(std::move(*bytes));
        return std::nullopt;
    }
    if (tag == "strings" && j.is_array()) {
        StringArray strings;
        for (const json& item : j) {
            if (!item.is_string()) return std::nullopt;
            strings.push_back(item.get<std::string>());
        }
        return Scalar(std::move(strings));
    }
    return std::nullopt;
}

// The one key of a tagged value, or nothing.
const json::object_t::value_type* tagged(const json& j) {
    // The size check also makes begin() valid to dereference. The pointer returned leads into `j`
    // and lasts only as long as `j` does.
    if (!j.is_object() || j.size() != 1) return nullptr;
    return &*j.get_ref<const json::object_t&>().begin();
}

std::optional<Value> decodeValue(const json& j) {
    const auto* entry = tagged(j);
    if (entry == nullptr) return std::nullopt;
    const auto& [tag, content] = *entry;
    if (tag == "dictionary") {
        if (!content.is_object()) return std::nullopt;
        Dictionary dictionary;
        for (const auto& [key, item] : content.items()) {
            const auto* inner = tagged(item);
            if (inner == nullptr) return std::nullopt;
            auto scalar = decodeScalar(inner->first, inner->second);
            if (!scalar) return std::nullopt;
            dictionary.emplace(key, std::move(*scalar));
        }
        return Value(std::move(dictionary));
    }
    auto scalar = decodeScalar(tag, content);
    if (!scalar) return std::nullopt;
    // Each Scalar type is also a Value type, so moving into the wider variant keeps the type.
    return std::visit([](auto&& v) { return Value(std::move(v)); }, std::move(*scalar));
}

}  // namespace

std::string encodeSettings(const Settings& settings) {
    json root = json::object();
    for (const auto& [key, value] : settings) root[key] = encodeValue(value);
    try {
        // Strict handling makes dump() throw on invalid UTF-8 in a key or a text instead of
        // replacing or dropping bytes.
        return root.dump(2, ' ', false, json::error_handler_t::strict) + "\n";
    } catch (const json::type_error&) {
        throw Error<DefaultsIssue>(DefaultsIssue::invalidText);
    }
}

std::optional<Settings> decodeSettings(std::string_view text) {
    // With exceptions turned off, a syntax error gives a discarded value instead.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    Settings settings;
    for (const auto& [key, item] : root.items()) {
        auto value = decodeValue(item);
        if (!value) return std::nullopt;
        settings.emplace(key, std::move(*value));
    }
    return settings;
}

}  // namespace brindlery::platform::defaults
