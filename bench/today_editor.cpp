// The outfit editor redraws at every keystroke of its search and after every piece change; with a
// large wardrobe the candidate filtering and the rules behind the add menu dominate.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "today/outfit_editor.hpp"
#include "ui/probe.hpp"

namespace {

using brindlery::model::Category;
using brindlery::model::Garment;

// Category and colour both cycle by six, so each category has a single colour. Brands cycle by
// five, so "bleu marine" meets "Arpin" at every thirtieth piece: 7 pieces of 200, 67 of 2000.
std::vector<Garment> wardrobe(int count) {
    const std::vector<std::string> colours{"bleu marine", "blanc", "gris chiné", "écru", "noir", "vert sauge"};
    const std::vector<std::string> brands{"Arpin", "Maison Lune", "Atelier Ferré", "Nordhaus", ""};
    std::vector<Garment> out;
    for (int i = 0; i < count; ++i) {
        Garment g;
        g.id = "g";
        g.id += std::to_string(i);
        g.category = brindlery::model::categoryCases[static_cast<std::size_t>(i % 6)];  // no accessories
        g.name = "Pièce ";
        g.name += std::to_string(i);
        g.name += i % 3 == 0 ? " en laine" : " en coton";
        g.brand = brands[static_cast<std::size_t>(i) % brands.size()];
        g.color = colours[static_cast<std::size_t>(i) % colours.size()];
        g.warmth = i % 5;
        g.formality = i % 4;
        out.push_back(std::move(g));
    }
    return out;
}

// Owns the editor and embeds that same object at each render, so what it holds, such as the search
// text, carries over from one redraw to the next.
class Host : public brindlery::ui::View {
public:
    explicit Host(std::unique_ptr<brindlery::today::OutfitEditor> e) : editor(std::move(e)) {}
    brindlery::ui::Node body(brindlery::ui::Context&) override { return brindlery::ui::Embed(*editor); }
    std::unique_ptr<brindlery::today::OutfitEditor> editor;
};

void keystroke(benchmark::State& state) {
    const auto closet = wardrobe(static_cast<int>(state.range(0)));
    // A top, a bottom and shoes from the wardrobe, the top being replaced.
    std::vector<Garment> outfit{closet[0], closet[1], closet[5]};
    // "g0" is the id of closet[0], the top in the outfit. The callback does nothing, since no
    // iteration finishes the edit.
    Host host(std::make_unique<brindlery::today::OutfitEditor>(outfit, closet, false,
                                                                brindlery::model::Occasion::office, "g0",
                                                                [](const auto&, auto) {}));
    // Declared after the host it draws, so it is destroyed first.
    brindlery::ui::Probe probe(host);
    bool shorter = false;
    for (auto _ : state) {
        // Alternates between two texts one letter apart, so each iteration really changes the
        // field, as typing or deleting a letter would. Typing the same text again would leave
        // nothing new to filter.
        probe.type("outfit-search", shorter ? "bleu arpi" : "bleu arpin");
        shorter = !shorter;
    }
}
BENCHMARK(keystroke)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// Passes no piece to replace, unlike keystroke, and types nothing, so it measures the redraw of
// the outfit as it stands.
void composition(benchmark::State& state) {
    const auto closet = wardrobe(static_cast<int>(state.range(0)));
    std::vector<Garment> outfit{closet[0], closet[1], closet[5]};
    Host host(std::make_unique<brindlery::today::OutfitEditor>(outfit, closet, false,
                                                                brindlery::model::Occasion::office, std::nullopt,
                                                                [](const auto&, auto) {}));
    brindlery::ui::Probe probe(host);
    for (auto _ : state) {
        // Needed before settle(), because no state changes between iterations and there would be
        // no redraw to wait for.
        probe.window().invalidate();
        probe.settle();
    }
}
BENCHMARK(composition)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
