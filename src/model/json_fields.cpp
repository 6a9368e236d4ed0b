/*
 * Turns parsed JSON values into the model's scalar types and throws at the first value that does
 * not fit. ObjectReader checks on construction that it holds an object, then finds keys through
 * required() or optional(); the typed getters in the header pass what these find to the scalar
 * readers. The path travels with the value so that an error can name the exact spot.
 */
#include "model/json_fields.hpp"

#include <cmath>
#include <limits>

#include "platform/json/parse.hpp"
#include "platform/json/writer.hpp"

namespace brindlery::model::detail {

std::string readString(const Json& value, const Path& path) {
    if (!value.is_string()) failRead(path, JsonIssue::wrongType);
    return value.get<std::string>();
}

std::int64_t readInteger(const Json& value, const Path& path) {
    if (value.is_number_integer()) {
        // Unsigned storage reaches beyond the signed maximum; without this check
        // 9223372036854775808 would convert to a negative number.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            failRead(path, JsonIssue::outOfRange);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        // A number written with a zero fraction ("2.0") or an exponent ("1e3") is still an integer;
        // 2.5 is not.
        const double number = value.get<double>();
        // Tested before the range, so an infinite value reports notInteger while 1e30 reports
        // outOfRange.
        if (!std::isfinite(number) || number != std::trunc(number)) failRead(path, JsonIssue::notInteger);
        // Both bounds, -2^63 and 2^63, are exact as doubles. The upper one is excluded because it
        // is one past the largest int64, and casting it would be undefined behaviour.
        if (number < -9223372036854775808.0 || number >= 9223372036854775808.0) {
            failRead(path, JsonIssue::outOfRange);
        }
        return static_cast<std::int64_t>(number);
    }
    failRead(path, JsonIssue::wrongType);
}

double readNumber(const Json& value, const Path& path) {
    if (!value.is_number()) failRead(path, JsonIssue::wrongType);
    // A literal beyond the double range parses as infinite and could never be written back.
    const double number = value.get<double>();
    if (!std::isfinite(number)) failRead(path, JsonIssue::outOfRange);
    return number;
}

bool readBoolean(const Json& value, const Path& path) {
    if (!value.is_boolean()) failRead(path, JsonIssue::wrongType);
    return value.get<bool>();
}

Date readDate(const Json& value, const Path& path) { return Date{readNumber(value, path)}; }

ObjectReader::ObjectReader(const Json& value, const Path& path) : object_(value), path_(path) {
    // Checked once here, so a value that is not an object reports wrongType at its own path
    // instead of a missing key later.
    if (!object_.is_object()) failRead(path_, JsonIssue::wrongType);
}

const Json& ObjectReader::required(std::string_view key) const {
    const auto found = object_.find(key);
    if (found == object_.end()) failRead(at(key), JsonIssue::missingKey);
    if (found->is_null()) failRead(at(key), JsonIssue::nullValue);
    return *found;
}

const Json* ObjectReader::optional(std::string_view key) const {
    const auto found = object_.find(key);
    if (found == object_.end() || found->is_null()) return nullptr;
    return &*found;
}

Json dateJson(Date date) { return date.seconds; }


}  // namespace brindlery::model::detail

namespace brindlery::model::detail {

std::string writeLibraryFile(const Json& document) {
    // Compact, sorted keys, "/" escaped: the library file's one form.
    return platform::json::write(document, platform::json::WriteOptions{.pretty = false, .escapeSlashes = true});
}

Json parseDocument(std::string_view bytes) { return platform::json::parse(bytes); }

}  // namespace brindlery::model::detail
