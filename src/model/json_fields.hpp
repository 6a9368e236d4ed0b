/*
 * Reads JSON into typed fields by combining small readers that share one shape: a value and its
 * path go in, a typed result comes out or the read throws. ObjectReader looks a key up, extends
 * the path with it and passes both to such a reader. Arrays and maps apply an element reader to
 * each entry, so nested records are read by passing their own reader function down. A few helpers
 * for writing sit at the end, dates being plain numbers of seconds in both directions.
 */
#pragma once
// Strict field readers shared by the model's records (internal to the model library).
//
// A missing required key, a null where a value is required, a wrong JSON type, a non-integer
// number for an Int or a raw value that is not exactly one of its enumeration's fails the whole
// read. Optional keys may be missing or null. Unknown keys are never looked at.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/garment.hpp"
#include "platform/json/json_issue.hpp"
#include "platform/json/value.hpp"

namespace brindlery::model::detail {

using Json = nlohmann::json;
using platform::json::JsonIssue;
using platform::json::Path;

// Throws the JSON layer's decoding error, naming `path` in its detail.
[[noreturn]] inline void failRead(const Path& path, JsonIssue issue) { platform::json::fail(issue, path); }


// Element readers: the value itself, at `path`.
std::string readString(const Json& value, const Path& path);
std::int64_t readInteger(const Json& value, const Path& path);
double readNumber(const Json& value, const Path& path);
bool readBoolean(const Json& value, const Path& path);
Date readDate(const Json& value, const Path& path);

// Works for an enumeration that specialises fromRaw. A value that is not a string reports
// wrongType, and a string that matches no case exactly, even if only its capitals differ, reports
// unknownValue.
template <class E>
E readEnumeration(const Json& value, const Path& path) {
    if (!value.is_string()) failRead(path, JsonIssue::wrongType);
    const auto& raw = value.get_ref<const std::string&>();
    if (auto parsed = fromRaw<E>(raw)) return *parsed;
    failRead(path, JsonIssue::unknownValue);
}

// Keeps the order and any duplicates of the source array; an empty array gives an empty vector.
// The first element that fails ends the whole read, and its position is part of the path: the
// fourth element under "garments" is reported as garments[3]. T cannot be deduced, so callers name
// it.
template <class T, class Read>
std::vector<T> readArray(const Json& value, const Path& path, Read read) {
    if (!value.is_array()) failRead(path, JsonIssue::wrongType);
    std::vector<T> out;
    out.reserve(value.size());
    std::size_t index = 0;
    for (const Json& element : value) {
        out.push_back(read(element, path.index(index)));
        ++index;
    }
    return out;
}

// Each entry is read at a path extended by its key, so an error names the entry. The result is
// ordered by key, whatever the order in the document.
template <class T, class Read>
std::map<std::string, T> readMap(const Json& value, const Path& path, Read read) {
    if (!value.is_object()) failRead(path, JsonIssue::wrongType);
    std::map<std::string, T> out;
    for (const auto& [key, element] : value.items()) out.emplace(key, read(element, path.key(key)));
    return out;
}

// Typed access to the keys of one JSON object. It keeps references to the value and the path
// without owning either, so both must outlive the reader; use it as a local inside the function
// that received them.
class ObjectReader {
public:
    ObjectReader(const Json& value, const Path& path);

    std::string string(std::string_view key) const { return readString(required(key), at(key)); }
    std::int64_t integer(std::string_view key) const { return readInteger(required(key), at(key)); }
    double number(std::string_view key) const { return readNumber(required(key), at(key)); }
    bool boolean(std::string_view key) const { return readBoolean(required(key), at(key)); }
    Date date(std::string_view key) const { return readDate(required(key), at(key)); }
    std::vector<std::string> strings(std::string_view key) const {
        return readArray<std::string>(required(key), at(key), readString);
    }
    template <class E>
    E enumeration(std::string_view key) const {
        return readEnumeration<E>(required(key), at(key));
    }
    template <class E>
    std::vector<E> enumerations(std::string_view key) const {
        return readArray<E>(required(key), at(key), readEnumeration<E>);
    }
    // `read` is called with the value and its path, so a record reader such as
    // purchaseHintFromJson fits directly. Both arguments are passed explicitly because default
    // arguments are lost when a function is passed as a parameter.
    template <class T, class Read>
    T record(std::string_view key, Read read) const {
        return read(required(key), at(key));
    }
    template <class T, class Read>
    std::vector<T> records(std::string_view key, Read read) const {
        return readArray<T>(required(key), at(key), read);
    }
    template <class E>
    std::map<std::string, E> enumerationMap(std::string_view key) const {
        return readMap<E>(required(key), at(key), readEnumeration<E>);
    }
    template <class T, class Read>
    std::map<std::string, T> recordMap(std::string_view key, Read read) const {
        return readMap<T>(required(key), at(key), read);
    }

    // Only a missing key or a null gives nullopt. A value that is present with the wrong type,
    // such as 5 where a string belongs, still fails the read, as in the other optional getters.
    std::optional<std::string> optionalString(std::string_view key) const {
        const Json* v = optional(key);
        return v ? std::optional{readString(*v, at(key))} : std::nullopt;
    }
    std::optional<bool> optionalBoolean(std::string_view key) const {
        const Json* v = optional(key);
        return v ? std::optional{readBoolean(*v, at(key))} : std::nullopt;
    }
    // An empty array gives an empty vector, distinct from the nullopt of a missing key. A null
    // inside the array is not skipped: it fails as wrongType.
    template <class E>
    std::optional<std::vector<E>> optionalEnumerations(std::string_view key) const {
        const Json* v = optional(key);
        if (!v) return std::nullopt;
        return readArray<E>(*v, at(key), readEnumeration<E>);
    }
    template <class T, class Read>
    std::optional<T> optionalRecord(std::string_view key, Read read) const {
        const Json* v = optional(key);
        if (!v) return std::nullopt;
        return read(*v, at(key));
    }
    template <class T, class Read>
    std::optional<std::vector<T>> optionalRecords(std::string_view key, Read read) const {
        const Json* v = optional(key);
        if (!v) return std::nullopt;
        return readArray<T>(*v, at(key), read);
    }
    std::optional<std::map<std::string, Date>> optionalDateMap(std::string_view key) const {
        const Json* v = optional(key);
        if (!v) return std::nullopt;
        return readMap<Date>(*v, at(key), readDate);
    }
    std::optional<std::map<std::string, std::string>> optionalStringMap(std::string_view key) const {
        const Json* v = optional(key);
        if (!v) return std::nullopt;
        return readMap<std::string>(*v, at(key), readString);
    }

private:
    const Json& required(std::string_view key) const;  // present and not null
    const Json* optional(std::string_view key) const;  // nullptr when missing or null
    Path at(std::string_view key) const { return path_.key(key); }

    const Json& object_;
    const Path& path_;
};

// Writing helpers.
template <class T>
void putOptional(Json& object, const char* key, const std::optional<T>& value) {
    // An absent value leaves the key out altogether; assigning through object[key] beforehand
    // would create a null entry.
    if (value) object[key] = *value;
}
Json dateJson(Date date);

// The library file's writer settings and the document parser.
std::string writeLibraryFile(const Json& document);
Json parseDocument(std::string_view bytes);

}  // namespace brindlery::model::detail
