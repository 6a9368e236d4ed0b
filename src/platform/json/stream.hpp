#pragma once
// Writing JSON text straight from records, without building a value tree first: the library file
// holds thousands of garments and is rewritten on every change.
//
// The caller writes object keys in ascending code-point order itself (records know their field
// names); the text is then byte for byte what `write` gives for the same value (compact form).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.hpp"

namespace brindlery::platform::json {

class Output {
public:
    explicit Output(bool escapeSlashes = true);

    // Structured writing, compact form; commas are placed as needed.
    void beginObject();
    void key(std::string_view name);  // keys are escaped like strings
    void field(std::string_view name);  // a record's own field name: plain ASCII, copied as it is
    void endObject();
    void beginArray();
    void endArray();
    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    void number(double value);        // JsonError notFinite for NaN and infinities
    void string(std::string_view value);  // JsonError invalidText for bytes that are not UTF-8

    // The scalar forms alone, without separators, for writers that lay out their own text.
    void writeInteger(std::int64_t value);
    void writeUnsigned(std::uint64_t value);
    void writeNumber(double value, const Path& path);
    void writeString(std::string_view value, const Path& path);
    std::string& text() { return out_; }

    std::string take() { return std::move(out_); }
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

private:
    void separate();

    std::string out_;
    bool special_[256] = {};     // bytes a string cannot copy as they are: escapes and UTF-8 checks
    std::vector<unsigned char> started_;  // per open container: something was written in it already
    bool afterKey_ = false;
};

}  // namespace brindlery::platform::json
