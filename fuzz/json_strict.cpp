// Arbitrary bytes as JSON: either a parse error, or a value that writes and parses back to the
// same value and the same bytes; a small record read strictly from it either fails with the
// layer's error or writes and reads back equal. Anything else (a crash, another exception, an
// unstable result) aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/json.hpp"

namespace {

using namespace brindlery::platform::json;

enum class Style { office, casual };

std::optional<Style> styleFromRaw(std::string_view raw) {
    if (raw == "office") return Style::office;
    if (raw == "casual") return Style::casual;
    return std::nullopt;
}

struct Piece {
    std::string name;
    bool flag{};
    std::optional<std::int64_t> count;
    std::optional<double> ratio;
    std::vector<std::string> tags;
    std::optional<std::map<std::string, Style>> days;
    bool operator==(const Piece&) const = default;
};

Piece pieceFrom(const Reader& r) {
    return {r.required<std::string>("name"),
            r.required<bool>("flag"),
            r.optional<std::int64_t>("count"),
            r.optional<double>("ratio"),
            r.required<std::vector<std::string>>("tags"),
            r.optional("days", mapOf(enumeration<Style>(styleFromRaw)))};
}

Value toValue(const Piece& p) {
    Value v{{"name", p.name}, {"flag", p.flag}, {"tags", p.tags}};
    if (p.count) v["count"] = *p.count;
    if (p.ratio) v["ratio"] = *p.ratio;
    if (p.days) {
        Value days = Value::object();
        for (const auto& [key, style] : *p.days) days[key] = style == Style::office ? "office" : "casual";
        v["days"] = days;
    }
    return v;
}

void checkStable(const Value& value, const WriteOptions& options) {
    const std::string written = write(value, options);
    const Value again = parse(written);
    if (!(again == value)) std::abort();
    if (write(again, options) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Value value;
    try {
        value = parse(bytes);
    } catch (const JsonError&) {
        return 0;
    }
    checkStable(value, {});
    checkStable(value, {.pretty = true, .escapeSlashes = false});

    std::vector<Piece> pieces;
    try {
        pieces = decodeArray(value, Path{}, pieceFrom);
    } catch (const JsonError&) {
        return 0;
    }
    Value array = Value::array();
    for (const Piece& p : pieces) array.push_back(toValue(p));
    if (decodeArray(parse(write(array)), Path{}, pieceFrom) != pieces) std::abort();
    return 0;
}
