#include "platform/json/writer.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace brindlery::platform::json {

namespace {

// Length of the well-formed UTF-8 sequence starting at `p` (RFC 3629: no overlong forms, no
// surrogates, nothing beyond U+10FFFF), or 0.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = p[0];
    const std::size_t left = static_cast<std::size_t>(end - p);
    auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < left && p[i] >= low && p[i] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

class Writer {
public:
    Writer(const WriteOptions& options, std::string& out) : options_(options), out_(out) {
        for (int c = 0; c < 0x20; ++c) special_[c] = true;
        for (int c = 0x80; c < 0x100; ++c) special_[c] = true;
        special_[static_cast<unsigned char>('"')] = special_[static_cast<unsigned char>('\\')] = true;
        special_[static_cast<unsigned char>('/')] = options.escapeSlashes;
    }

    void value(const Value& v, const Path& path, std::size_t depth) {
        switch (v.type()) {
            case Value::value_t::null: out_ += "null"; break;
            case Value::value_t::boolean: out_ += v.get<bool>() ? "true" : "false"; break;
            case Value::value_t::number_integer: integer(v.get_ref<const Value::number_integer_t&>()); break;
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
    template <class N>
    void integer(N n) {
        const fmt::format_int text(n);
        out_.append(text.data(), text.size());
    }

    void number(double d, const Path& path) {
        if (!std::isfinite(d)) fail(JsonIssue::notFinite, path);
        // fmt's shortest round-trip form: exponent only below 1e-4 or from 1e16, no ".0".
        if (d == 0) d = 0;  // -0 would read back as the integer 0 and then be written differently
        char buffer[32];
        const auto end = fmt::format_to(buffer, "{}", d);
        out_.append(buffer, end);
    }

    void string(const std::string& s, const Path& path) {
        out_ += '"';
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        const auto* const end = p + s.size();
        const auto* run = p;  // start of the bytes copied as they are
        while (p < end) {
            const unsigned char c = *p;
            if (!special_[c]) {
                ++p;
                continue;
            }
            if (c >= 0x80) {
                const std::size_t n = sequenceLength(p, end);
                if (n == 0) fail(JsonIssue::invalidText, path);
                p += n;
                continue;
            }
            out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '/': out_ += "\\/"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default: fmt::format_to(std::back_inserter(out_), "\\u{:04x}", c); break;
            }
            run = ++p;
        }
        out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run));
        out_ += '"';
    }

    void array(const Value& v, const Path& path, std::size_t depth) {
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
    std::string& out_;
    bool special_[256] = {};  // bytes a string cannot copy as they are: escapes and UTF-8 checks
};

}  // namespace

std::string write(const Value& value, const WriteOptions& options) {
    std::string out;
    Writer(options, out).value(value, Path{}, 0);
    return out;
}

}  // namespace brindlery::platform::json
