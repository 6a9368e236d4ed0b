/*
 * Checks that a value is an object, then looks up its keys for the typed reads, which either
 * demand a value or accept its absence.
 */
#include "platform/json/reader.hpp"

namespace brindlery::platform::json {

namespace {

const Value::object_t& objectOf(const Value& value, const Path& path) {
    if (!value.is_object()) fail(JsonIssue::wrongType, path, "objet attendu");
    return value.get_ref<const Value::object_t&>();
}

}  // namespace

Reader::Reader(const Value& value, const Path& path) : value_(value), object_(objectOf(value, path)), path_(path) {}

// `at` serves only the error text; the lookup uses `key`. The result refers into the tree and is
// not a copy.
const Value& Reader::requiredValue(std::string_view key, const Path& at) const {
    const auto found = object_.find(key);
    if (found == object_.end()) fail(JsonIssue::missingKey, at);
    if (found->second.is_null()) fail(JsonIssue::nullValue, at);
    return found->second;
}

// Null counts as absent, so {"photo":null} and {} read alike.
const Value* Reader::optionalValue(std::string_view key) const {
    const auto found = object_.find(key);
    if (found == object_.end() || found->second.is_null()) return nullptr;
    return &found->second;
}

}  // namespace brindlery::platform::json
