// Writing and strictly reading a library-sized document: 5,000 garments of about 15 fields each,
// as the store does on every save and at launch.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/json/json.hpp"

namespace {

using namespace brindlery::platform::json;

// Times a JSON document on its way out to text and back into typed records. library() builds the
// document as a Value; the write benchmarks turn it into text, and the parse benchmark turns such
// text into a Value again. The strict read then walks a Value through Reader and pieceFrom, which
// yields one Piece per garment. The last benchmark chains parsing and reading, to be set beside
// the two separate timings. Field names and types in library(), pieceFrom and Piece have to agree,
// or the read no longer matches the document.
enum class Kind { top, bottom, shoes };

// Matches the exact lowercase spelling; any other text gives nullopt, which leaves it to the
// caller to deal with an unknown kind.
std::optional<Kind> kindFromRaw(std::string_view raw) {
    if (raw == "top") return Kind::top;
    if (raw == "bottom") return Kind::bottom;
    if (raw == "shoes") return Kind::shoes;
    return std::nullopt;
}

// Fields that pieceFrom reads as required are plain members, those it reads as optional are
// std::optional, so an absent value stays distinct from an empty string or false. The braces give
// the scalars a defined value before they are read.
struct Piece {
    std::string id, name;
    Kind category{};
    std::string brand, color;
    std::int64_t warmth{}, formality{};
    bool waterproof{}, favorite{}, available{};
    std::string notes;
    std::optional<std::string> photo, feedback, material, sizeLabel;
    std::optional<std::vector<std::string>> preferredSeasons;
    std::optional<bool> reviewed;
};

// Reads 11 required and 6 optional fields. It has the shape arrayOf expects, a function from
// Reader to a record, and so runs once per garment.
Piece pieceFrom(const Reader& r) {
    Piece p;
    p.id = r.required<std::string>("id");
    p.name = r.required<std::string>("name");
    // The converter is passed along so that the text is turned into a Kind during the read.
    p.category = r.requiredEnum<Kind>("category", kindFromRaw);
    p.brand = r.required<std::string>("brand");
    p.color = r.required<std::string>("color");
    p.warmth = r.required<std::int64_t>("warmth");
    p.formality = r.required<std::int64_t>("formality");
    p.waterproof = r.required<bool>("waterproof");
    p.favorite = r.required<bool>("favorite");
    p.available = r.required<bool>("available");
    p.notes = r.required<std::string>("notes");
    p.photo = r.optional<std::string>("photo");
    p.feedback = r.optional<std::string>("feedback");
    p.material = r.optional<std::string>("material");
    p.sizeLabel = r.optional<std::string>("sizeLabel");
    p.preferredSeasons = r.optional<std::vector<std::string>>("preferredSeasons");
    p.reviewed = r.optional<bool>("reviewed");
    return p;
}

// Builds the same document on every call. The values vary with the index: garment 1 has an id
// starting 00001EEF (7919 in hexadecimal), category bottom, brand Maison Élan, and warmth and
// formality 1. Every fourth garment, from 0 on, has an empty brand. The optional fields are
// present in every garment, so the strict read always has the full 17 to convert.
Value library() {
    static const char* kinds[] = {"top", "bottom", "shoes"};
    Value garments = Value::array();
    for (int i = 0; i < 5000; ++i) {
        garments.push_back(Value{
            {"id", fmt::format("{:08X}-1F2E-4D3C-8B7A-{:012X}", i * 7919, i)},
            {"name", fmt::format("Chemise en lin n° {}", i)},
            {"category", kinds[i % 3]},
            {"brand", i % 4 ? "Maison Élan" : ""},
            {"color", "bleu ciel"},
            {"warmth", i % 5},
            {"formality", i % 4},
            {"waterproof", i % 7 == 0},
            {"favorite", i % 11 == 0},
            {"available", true},
            {"notes", "Lavage à 30 °C / repasser à l’envers"},
            {"photo", fmt::format("{:08X}-0000-4000-8000-{:012X}.png", i, i * 31)},
            {"feedback", "Parfait pour le bureau, un peu court"},
            {"material", "100 % lin"},
            {"sizeLabel", "M"},
            {"preferredSeasons", {"spring", "summer"}},
            {"reviewed", i % 2 == 0},
        });
    }
    return Value{{"garments", garments}, {"routine", {"office", "office", "casual"}}, {"sourceIDs", Value::array()}};
}

void BM_WriteCompact(benchmark::State& state) {
    const Value value = library();
    for (auto _ : state) benchmark::DoNotOptimize(write(value));
    // Written once more after the loop, outside the timing, just to learn the length for the byte
    // rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * write(value).size()));
}
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);

void BM_WritePretty(benchmark::State& state) {
    const Value value = library();
    // The notes of every garment contain a slash, so escapeSlashes affects the text that is
    // written here.
    const WriteOptions pretty{.pretty = true, .escapeSlashes = false};
    for (auto _ : state) benchmark::DoNotOptimize(write(value, pretty));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * write(value, pretty).size()));
}
BENCHMARK(BM_WritePretty)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
    const std::string text = write(library());
    // The parsed Value is a temporary, so taking it down again is part of each pass.
    for (auto _ : state) benchmark::DoNotOptimize(parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_StrictRead(benchmark::State& state) {
    const Value value = library();
    for (auto _ : state) {
        const Reader r(value);
        // Every pass builds a complete vector of 5000 pieces, strings included, and drops it.
        benchmark::DoNotOptimize(r.required("garments", arrayOf(pieceFrom)));
    }
}
BENCHMARK(BM_StrictRead)->Unit(benchmark::kMillisecond);

void BM_ParseAndStrictRead(benchmark::State& state) {
    const std::string text = write(library());
    for (auto _ : state) {
        // A named local declared before the reader, so the document outlives the Reader made from
        // it.
        const Value value = parse(text);
        const Reader r(value);
        benchmark::DoNotOptimize(r.required("garments", arrayOf(pieceFrom)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndStrictRead)->Unit(benchmark::kMillisecond);

}  // namespace
