/*
 * Appends JSON text to one string, with commas, escapes and number forms settled on the way. The
 * structured calls go through `separate`, or handle the comma themselves for keys, and then use
 * the same scalar writers that are open to callers with their own layout. `started_` has one entry
 * per open container and `afterKey_` marks a key still waiting for its value. Begin and end calls
 * must pair up, and a key needs an open object, because neither is checked here.
 */
#include "platform/json/stream.hpp"

#include <cmath>
#include <cstring>
#include <iterator>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "platform/json/json_issue.hpp"

namespace brindlery::platform::json {

namespace {

// Length of the well-formed UTF-8 sequence starting at `p` (RFC 3629: no overlong forms, no
// surrogates, nothing beyond U+10FFFF), or 0.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
    // The second byte carries the special limits; later ones are plain 80 to BF. For example C3 A9
    // gives 2, while ED A0 80, a surrogate, gives 0 because A0 is above 9F.
    const unsigned char lead = p[0];
    const std::size_t left = static_cast<std::size_t>(end - p);
    auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < left && p[i] >= low && p[i] <= high;
    };
    // C0 and C1 could only start overlong forms, so they fall through to 0, as do stray
    // continuation bytes and leads from F5 up.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 a second byte below A0 would encode something under U+0800, which fits in two
        // bytes.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 8F BF BF is U+10FFFF, the last code point.
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

Output::Output(bool escapeSlashes) {
    // Bytes from 0x80 are marked not to be escaped but to make `writeString` stop and check the
    // sequence.
    for (int c = 0; c < 0x20; ++c) special_[c] = true;
    for (int c = 0x80; c < 0x100; ++c) special_[c] = true;
    special_[static_cast<unsigned char>('"')] = special_[static_cast<unsigned char>('\\')] = true;
    special_[static_cast<unsigned char>('/')] = escapeSlashes;
}

void Output::separate() {
    // The key has already placed the comma for this member, so its value must not add another. For
    // {"a":1,"b":2} the comma comes from the second key, and in [1,2] from the second value.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // With no open container this is the top-level value, which needs no separator.
    if (!started_.empty()) {
        if (started_.back()) out_ += ',';
        started_.back() = true;
    }
}

void Output::beginObject() {
    separate();
    out_ += '{';
    started_.push_back(false);
}

void Output::key(std::string_view name) {
    if (started_.back()) out_ += ',';
    started_.back() = true;
    writeString(name, Path{});
    out_ += ':';
    afterKey_ = true;
}

void Output::field(std::string_view name) {
    // One append of `,"name":` (or `"name":`): field names are short ASCII literals.
    char buffer[64];
    // The 4 covers the comma, two quotes and the colon, so names of up to 60 bytes fit; longer
    // ones take the general route.
    if (name.size() + 4 > sizeof buffer) {
        key(name);
        return;
    }
    std::size_t n = 0;
    if (started_.back()) buffer[n++] = ',';
    started_.back() = 1;
    buffer[n++] = '"';
    std::memcpy(buffer + n, name.data(), name.size());
    n += name.size();
    buffer[n++] = '"';
    buffer[n++] = ':';
    out_.append(buffer, n);
    afterKey_ = true;
}

void Output::endObject() {
    started_.pop_back();
    out_ += '}';
}

void Output::beginArray() {
    separate();
    out_ += '[';
    started_.push_back(false);
}

void Output::endArray() {
    started_.pop_back();
    out_ += ']';
}

void Output::null() {
    separate();
    out_ += "null";
}

void Output::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
}

void Output::integer(std::int64_t value) {
    separate();
    writeInteger(value);
}

void Output::number(double value) {
    separate();
    writeNumber(value, Path{});
}

void Output::string(std::string_view value) {
    separate();
    writeString(value, Path{});
}

void Output::writeInteger(std::int64_t value) {
    const fmt::format_int text(value);
    out_.append(text.data(), text.size());
}

void Output::writeUnsigned(std::uint64_t value) {
    const fmt::format_int text(value);
    out_.append(text.data(), text.size());
}

// `path` is used only to say where a non-finite number sits.
void Output::writeNumber(double d, const Path& path) {
    if (!std::isfinite(d)) fail(JsonIssue::notFinite, path);
    // fmt's shortest round-trip form: exponent only below 1e-4 or from 1e16, no ".0".
    if (d == 0) d = 0;  // -0 would read back as the integer 0 and then be written differently
    // Whole values below 2^53 print as integers in fmt's form too; skip the shortest-digits search
    // (dates of whole seconds and temperatures are the common case).
    if (d >= -9007199254740992.0 && d <= 9007199254740992.0 && d == static_cast<double>(static_cast<std::int64_t>(d))) {
        // The range test runs before the cast, which would be undefined for a double outside
        // int64. 3.0 is written 3 here; 2.5 casts to 2, differs, and goes on to the general form.
        writeInteger(static_cast<std::int64_t>(d));
        return;
    }
    char buffer[32];
    const auto end = fmt::format_to(buffer, FMT_COMPILE("{}"), d);
    out_.append(buffer, end);
}

void Output::writeString(std::string_view s, const Path& path) {
    out_ += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    // Bytes from `run` to `p` are accepted but not yet copied. Valid UTF-8 sequences just extend
    // the run; only an escape flushes it, so ordinary text is copied in a single append.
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
            // Reached only when the constructor marked the slash as special.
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

}  // namespace brindlery::platform::json
