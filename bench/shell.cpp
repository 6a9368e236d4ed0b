// The web shell's hot paths: serialising a tree of 500 nodes to HTML, and the time from an event
// to the new page (the event, the window's render and the serialisation).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shell/html.hpp"
#include "ui/window.hpp"

namespace {

using namespace brindlery::ui;

Color named(const char* name, double l, double d) { return Color::dynamic(name, {l, l, l, 1}, {d, d, d, 1}); }

// 100 rows of five nodes: a row stack, an icon, two texts and a button.
class Rows : public View {
public:
    int tapped = 0;
    Node body(Context&) override {
        std::vector<Node> rows;
        rows.reserve(100);
        for (int i = 0; i < 99; ++i) {
            rows.push_back(HStack({SystemImage(i % 2 ? "hanger" : "sparkles"),
                                   Text("Pièce numéro " + std::to_string(i)).font(Font::headline),
                                   Text(i == 0 ? std::to_string(tapped) : "Coton, bleu").foreground(named("muted", .4, .7)),
                                   Button("Choisir", [this] { ++tapped; }).id("b" + std::to_string(i))})
                               .padding(8)
                               .background(named("surface", 1, .1), Shape{ShapeKind::roundedRectangle, 12, true})
                               .identityKey(std::to_string(i)));
        }
        return ScrollView(VStack(std::move(rows)).spacing(6));
    }
};

void BM_SerialiseTree500(benchmark::State& state) {
    Rows root;
    Window window(root);
    window.render();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string html = brindlery::shell::renderWindow(window);
        bytes = html.size();
        benchmark::DoNotOptimize(html);
    }
    state.counters["nodes"] = static_cast<double>(window.topNodes().size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerialiseTree500)->Unit(benchmark::kMicrosecond);

void BM_EventToNewHtml(benchmark::State& state) {
    Rows root;
    Window window(root);
    window.render();
    std::string handle;
    for (const Node* n : window.topNodes())
        if (n->mods.accessibility.identifier == "b0") handle = n->handle;
    for (auto _ : state) {
        window.tap(handle);
        std::string html = brindlery::shell::renderWindow(window);
        benchmark::DoNotOptimize(html);
    }
}
BENCHMARK(BM_EventToNewHtml)->Unit(benchmark::kMicrosecond);

}  // namespace
