#pragma once
// Test helpers: garments built in one line, and a screen that presents one view in a sheet, as the
// Today screen does, so that dismissal and the sheet's own closing can be watched.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "model/garment.hpp"
#include "ui/view.hpp"

namespace brindlery::today::sheet_testing {

inline model::Garment garment(std::string id, model::Category category, std::string name = {}) {
    model::Garment g;
    g.id = id;
    g.name = name.empty() ? id : std::move(name);
    g.category = category;
    g.warmth = 2;
    g.formality = 1;
    return g;
}

template <class V>
class SheetHost : public ui::View {
public:
    explicit SheetHost(std::function<std::unique_ptr<V>()> make) : make_(std::move(make)) {}

    bool shown = true;
    V* view = nullptr;  // the presented view while the sheet is up

    ui::Node body(ui::Context&) override {
        return ui::VStack({ui::Text("Hôte")})
            .sheet(ui::Binding<bool>::to(shown), [this] {
                return ui::Child<V>([this] {
                    auto v = make_();
                    view = v.get();
                    return v;
                });
            }, [this] { view = nullptr; });
    }

private:
    std::function<std::unique_ptr<V>()> make_;
};

}  // namespace brindlery::today::sheet_testing
