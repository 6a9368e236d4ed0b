#pragma once
// The JSON value tree every layer passes around, and where a value sits in its document.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/json/json_issue.hpp"

namespace brindlery::platform::json {

using Value = nlohmann::json;

// The writer relies on objects keeping their keys in byte order, which for UTF-8 is code-point order.
static_assert(std::is_same_v<Value::object_t, std::map<std::string, Value, std::less<>>>);

// Arrays and objects may nest this deep in a document we read or write; deeper input is refused
// before it can exhaust the stack of the recursive readers and the writer.
inline constexpr std::size_t maximumDepth = 512;

// A location in a document, rendered only when an error names it: each level lives on the stack
// of the code that walks the document and points at its parent, so walking costs no allocation.
// A Path must not outlive its parent, nor the key text it was given.
class Path {
public:
    Path() = default;  // the document itself

    Path key(std::string_view name) const { return Path(this, name); }
    Path index(std::size_t position) const { return Path(this, position); }

    // "garments[3].category"; "racine" for the document itself.
    std::string text() const;

private:
    Path(const Path* parent, std::string_view name) : parent_(parent), key_(name), kind_(Kind::key) {}
    Path(const Path* parent, std::size_t position) : parent_(parent), index_(position), kind_(Kind::index) {}

    void append(std::string& out) const;

    enum class Kind { root, key, index };
    const Path* parent_ = nullptr;
    std::string_view key_;
    std::size_t index_ = 0;
    Kind kind_ = Kind::root;
};

// Throws JsonError(issue) whose detail is the path, followed by `note` in parentheses when given.
[[noreturn]] void fail(JsonIssue issue, const Path& path, std::string_view note = {});

}  // namespace brindlery::platform::json
