// Rendering cost of the view layer: a whole-tree rebuild of about 500 nodes, and one tap that
// changes state followed by the render it causes.

#include <benchmark/benchmark.h>

#include <string>

#include "ui/probe.hpp"

namespace {

using namespace brindlery::ui;

// Each of the 100 rows makes five nodes: the stack, icon, text, spacer and button. A tap stores
// the row's index in selected, and the next body moves the selected trait from the old row to the
// new one.
class Wide : public View {
public:
    int selected = 0;
    Node body(Context&) override {
        std::vector<Node> rows;
        for (int i = 0; i < 100; ++i) {
            rows.push_back(HStack({SystemImage("hanger"), Text("Pièce " + std::to_string(i)).font(Font::body),
                                   Spacer(),
                                   Button("Choisir", [this, i] { selected = i; }).id("pick-" + std::to_string(i))})
                               .padding(8)
                               .trait(Trait::selected, i == selected)
                               .identity(i));
        }
        return NavigationStack(ScrollView(VStack(std::move(rows)).spacing(4)))
            .onChange(selected, [](const int&) {});
    }
};

void renderTree(benchmark::State& state) {
    Wide root;
    Window window(root);
    // The first render happens before the loop, so only repeated renders are timed.
    window.render();
    for (auto _ : state) {
        window.render();
        benchmark::DoNotOptimize(window.tree());
    }
}
BENCHMARK(renderTree)->Unit(benchmark::kMicrosecond);

void tapThenRender(benchmark::State& state) {
    Wide root;
    Probe probe(root);
    int i = 0;
    for (auto _ : state) {
        // The increment comes first, so tapping starts at pick-1 while row 0 is selected. Each tap
        // therefore changes the selection, also when pick-99 wraps to pick-0.
        probe.tap("pick-" + std::to_string(++i % 100));
    }
}
BENCHMARK(tapThenRender)->Unit(benchmark::kMicrosecond);

}  // namespace
