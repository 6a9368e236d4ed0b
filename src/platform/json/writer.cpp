/*
 * Walks a value tree recursively and writes it as compact or indented text. Layout and brackets
 * are appended here, while numbers and strings go through an Output, whose escaping and number
 * forms are thus shared with streamed records. Both append to the same string, so the pieces land
 * in call order.
 */
#include "platform/json/writer.hpp"

#include "platform/json/stream.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace brindlery::platform::json {

namespace {

class Writer {
public:
    // `out_` is the sink's own buffer, not a copy. The options and the sink are held by reference
    // and must outlive the Writer.
    Writer(const WriteOptions& options, Output& sink) : options_(options), sink_(sink), out_(sink.text()) {}

    // `depth` counts the containers around this value: 0 at the top, so an outermost array or
    // object runs with 1.
    void value(const Value& v, const Path& path, std::size_t depth) {
        switch (v.type()) {
            case Value::value_t::null: out_ += "null"; break;
            case Value::value_t::boolean: out_ += v.get<bool>() ? "true" : "false"; break;
            case Value::value_t::number_integer: integer(v.get_ref<const Value::number_integer_t&>()); break;
            // Kept apart from the signed case so that values above the int64 maximum are written
            // unchanged.
            case Value::value_t::number_unsigned: integer(v.get_ref<const Value::number_unsigned_t&>()); break;
            case Value::value_t::number_float: number(v.get_ref<const Value::number_float_t&>(), path); break;
            case Value::value_t::string: string(v.get_ref<const std::string&>(), path); break;
            case Value::value_t::array: array(v, path, depth + 1); break;
            case Value::value_t::object: object(v, path, depth + 1); break;
            case Value::value_t::binary:
            case Value::value_t::discarded: fail(JsonIssue::wrongType, path, "valeur sans forme JSON");
        }
    }

private:
    void integer(Value::number_integer_t n) { sink_.writeInteger(n); }
    void integer(Value::number_unsigned_t n) { sink_.writeUnsigned(n); }
    void number(double d, const Path& path) { sink_.writeNumber(d, path); }
    void string(const std::string& s, const Path& path) { sink_.writeString(s, path); }

    void array(const Value& v, const Path& path, std::size_t depth) {
        // Checked before going deeper, which bounds the recursion. Level 512 passes and 513 fails,
        // even for an empty array.
        if (depth > maximumDepth) fail(JsonIssue::tooDeep, path);
        const auto& elements = v.get_ref<const Value::array_t&>();
        if (elements.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        std::size_t position = 0;
        for (const Value& element : elements) {
            if (position > 0) out_ += ',';
            newline(depth);
            value(element, path.index(position), depth);
            ++position;
        }
        // The closing bracket lines up with the line that opened the array: elements at depth 2
        // are indented by 4 spaces, the bracket by 2.
        newline(depth - 1);
        out_ += ']';
    }

    void object(const Value& v, const Path& path, std::size_t depth) {
        if (depth > maximumDepth) fail(JsonIssue::tooDeep, path);
        const auto& members = v.get_ref<const Value::object_t&>();
        if (members.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        // The map keeps its keys in byte order, which is code-point order for UTF-8.
        for (const auto& [key, member] : members) {
            if (!first) out_ += ',';
            first = false;
            newline(depth);
            // Named because both the key text and the member report errors under this path, and
            // nested paths point to it.
            const Path at = path.key(key);
            string(key, at);
            out_ += options_.pretty ? " : " : ":";
            value(member, at, depth);
        }
        newline(depth - 1);
        out_ += '}';
    }

    void newline(std::size_t depth) {
        if (!options_.pretty) return;
        out_ += '\n';
        out_.append(2 * depth, ' ');
    }

    const WriteOptions& options_;
    Output& sink_;
    std::string& out_;
};

}  // namespace

std::string write(const Value& value, const WriteOptions& options) {
    Output sink(options.escapeSlashes);
    // Only the sink's scalar writers are used, so its own comma tracking stays idle. If anything
    // throws, the partial text goes away with the sink.
    Writer(options, sink).value(value, Path{}, 0);
    return sink.take();
}

}  // namespace brindlery::platform::json
