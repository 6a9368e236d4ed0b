// Text layer throughput: folding and cluster counting over a large French text, and the framed
// words the outfit engine computes for every garment.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/text/text.hpp"

namespace {

using namespace brindlery::platform::text;

// About 1 MB of ordinary French prose, accents and typographic punctuation included.
const std::string& frenchText() {
    // Built on the first call and then shared by the benchmarks that use it. Both fetch it before
    // their loop, so building it is never timed.
    static const std::string text = [] {
        const std::string paragraph =
            "L’été indien s’installe : une chemise en lin écru, un pantalon chino beige et des "
            "baskets blanches suffisent. Pour la soirée, préférez une veste légère en laine mérinos, "
            "bleu marine ou anthracite — élégante sans être guindée. « Idéal pour le bureau », "
            "disait-elle ; jamais au sport, évidemment ! Le pull à col demi-zip, côtelé, reste "
            "très confortable quand la brise du lac se lève vers dix-neuf heures.\n";
        // Whole paragraphs are appended until the size reaches 1,048,576 bytes, so the text ends
        // less than one paragraph above that and no multi-byte character is cut.
        std::string t;
        while (t.size() < (1u << 20)) t += paragraph;
        return t;
    }();
    return text;
}

void BM_FoldFrenchMegabyte(benchmark::State& state) {
    const std::string& text = frenchText();
    for (auto _ : state) benchmark::DoNotOptimize(folded(text, frenchFrance));
    // size() counts UTF-8 bytes, not characters, so the throughput is in bytes and can be compared
    // with the grapheme benchmark's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FoldFrenchMegabyte)->Unit(benchmark::kMillisecond);

void BM_GraphemeCountFrenchMegabyte(benchmark::State& state) {
    const std::string& text = frenchText();
    for (auto _ : state) benchmark::DoNotOptimize(graphemeCount(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GraphemeCountFrenchMegabyte)->Unit(benchmark::kMillisecond);

// Mixes plain ASCII names, accented ones and one with a typographic apostrophe.
const std::vector<std::string> garmentNames = {
    "Chemise en lin écru",      "Pull col rond mérinos", "Jean droit brut",  "Baskets cuir blanches",
    "T-shirt oversize coton",   "Veste d’été légère",    "Chino beige",      "Bonnet côtelé gris",
    "Cardigan maille épaisse",  "Polo piqué marine",     "Blazer laine",     "Caban bleu marine",
};

void BM_FramedWordsGarmentNames(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& name : garmentNames) benchmark::DoNotOptimize(framedWords(name));
    }
    // An iteration covers all twelve names, so the time is for the list and the item rate is per
    // name.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * garmentNames.size()));
}
BENCHMARK(BM_FramedWordsGarmentNames);

// The same call on a name without accents. An iteration here is a single name, so compare its time
// with the per-name rate above, not with that benchmark's iteration time.
void BM_FramedWordsASCIIName(benchmark::State& state) {
    const std::string name = "Pull demi-zip laine merinos";
    for (auto _ : state) benchmark::DoNotOptimize(framedWords(name));
}
BENCHMARK(BM_FramedWordsASCIIName);

}  // namespace
