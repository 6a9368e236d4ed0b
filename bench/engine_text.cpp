// The engine's text readers as the ranking calls them: parsing the day's typed wish and reading
// every candidate's comment for the day's occasion.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/comment_signal.hpp"
#include "engine/style_wish.hpp"
#include "engine/tone.hpp"
#include "model/garment.hpp"

namespace {

using namespace brindlery::engine;
using brindlery::model::Garment;
using brindlery::model::Occasion;

// Times the text readers on two fixed sets of French texts: 1000 typed wishes and 5000 garments
// with long comments. Each set is assembled from a short list of phrases by index arithmetic, so
// every run reads the same input. The sets are function-local statics, built at the first call;
// the benchmarks fetch them before their loops, which keeps that work out of the timing. One pass
// goes through a whole set, and the item counts turn the result into texts or garments per second.
const std::vector<std::string>& typedWishes() {
    static const std::vector<std::string> wishes = [] {
        const char* parts[] = {"un pull marine pour le bureau", "sans baskets ni jean", "pas trop de noir",
            "quelque chose de confortable", "pull en laine mérinos", "chic décontracté", "à l’aise pour marcher",
            "évite les bottines", "une chemise blanche, près du corps", "pas de sport, plutôt cool",
            "un look smart casual", "demi-zip gris anthracite", "Soirée élégante, tons sombres",
            "du bleu mais pas de rouge", "t-shirt oversize et chino beige"};
        std::vector<std::string> out;
        for (std::size_t i = 0; i < 1000; ++i) {
            std::string wish = parts[i % std::size(parts)];
            wish += ", ";
            // The 15 parts are combined by index: i = 3 takes parts 3 and 9, and as a multiple of
            // 3 also part 8 (38 % 15). The choice depends only on i % 15, so the thousand wishes
            // repeat 15 different texts.
            wish += parts[(i * 7 + 3) % std::size(parts)];
            if (i % 3 == 0) wish += " et " + std::string(parts[(i * 11 + 5) % std::size(parts)]);
            out.push_back(std::move(wish));
        }
        return out;
    }();
    return wishes;
}

void BM_ParseThousandWishes(benchmark::State& state) {
    const auto& wishes = typedWishes();
    for (auto _ : state) {
        // A new StyleWish is parsed from the text each time; the temporary's destruction is timed
        // as well.
        for (const std::string& text : wishes) benchmark::DoNotOptimize(StyleWish(text));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(wishes.size()));
}
BENCHMARK(BM_ParseThousandWishes)->Unit(benchmark::kMillisecond);

const std::vector<Garment>& commentedGarments() {
    static const std::vector<Garment> garments = [] {
        const char* sentences[] = {"Très agréable à porter, la matière respire bien. ",
            "Idéal pour le bureau avec un chino beige. ", "Je la mets souvent le week-end, elle se froisse un peu. ",
            "Pour une soirée ? Peut-être avec une veste. ", "Jamais au sport, le col gratte; ",
            "Lavage à 30 °C, séchage à plat.\n", "Parfaite pour une promenade au bord du lac ! ",
            "La couleur a légèrement passé, pas idéale pour un mariage. "};
        std::vector<Garment> out;
        out.reserve(5000);
        for (std::size_t i = 0; i < 5000; ++i) {
            Garment g;
            g.id = "G";
            g.id += std::to_string(i);
            // Odd indices get the shirt and even ones the pullover; below, multiples of 3 are
            // Écru. Garment 6 is thus an Écru pullover whose comment starts with sentence 6.
            g.name = i % 2 ? "Chemise en lin rayée" : "Pull col rond mérinos";
            g.color = i % 3 ? "Bleu marine" : "Écru";
            std::string comment;
            // Starting at sentence i % 8 makes neighbouring garments open differently, so a reader
            // that stops early does so at different depths. Whole sentences are added until at
            // least 1000 bytes are there.
            for (std::size_t k = i; comment.size() < 1000; ++k) comment += sentences[k % std::size(sentences)];
            // Cuts by bytes, not characters, so every comment has the same length and the 5000
            // come to 5 MB.
            g.feedback = comment.substr(0, 1000);
            out.push_back(std::move(g));
        }
        return out;
    }();
    return garments;
}

void BM_CommentSignalsOfFiveThousandGarments(benchmark::State& state) {
    const auto& garments = commentedGarments();
    // The benchmark argument is an Occasion cast to int at registration; this turns it back.
    const auto occasion = static_cast<Occasion>(state.range(0));
    for (auto _ : state) {
        for (const Garment& g : garments) benchmark::DoNotOptimize(commentSignalOf(g, occasion));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(garments.size()));
}
// Office finds early preferences and reads on; sport stops at the first warning.
BENCHMARK(BM_CommentSignalsOfFiveThousandGarments)
    ->Arg(static_cast<int>(Occasion::office))
    ->Arg(static_cast<int>(Occasion::smart))
    ->Arg(static_cast<int>(Occasion::sport))
    ->Unit(benchmark::kMillisecond);

void BM_CuesAndWishMatchesOfFiveThousandGarments(benchmark::State& state) {
    const auto& garments = commentedGarments();
    // The wish is parsed once, outside the loop: only matching against it is timed, together with
    // building the cue and reading the tone.
    const StyleWish wish("pull mérinos bleu, sans baskets");
    for (auto _ : state) {
        for (const Garment& g : garments) {
            benchmark::DoNotOptimize(StyleCue(g));
            benchmark::DoNotOptimize(toneOf(g.color));
            benchmark::DoNotOptimize(wish.matches(g));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(garments.size()));
}
BENCHMARK(BM_CuesAndWishMatchesOfFiveThousandGarments)->Unit(benchmark::kMillisecond);

}  // namespace
