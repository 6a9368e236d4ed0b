#pragma once
// The wish editor: a sheet where the user types what they feel like wearing on one day ("Chic, en
// bleu, sans baskets"). The wish parser reads the text as it is typed and the sheet shows what it
// understood; the bottom button hands the parsed text back, and the Today screen stores it.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/style_wish.hpp"
#include "model/library.hpp"
#include "ui/view.hpp"

namespace brindlery::today {

class MoodEditor : public ui::View {
public:
    // The field never keeps more than this many characters.
    static constexpr std::size_t maximumLength = engine::StyleWish::maximumLength;
    static constexpr std::array<std::string_view, 3> examples{
        "Chic, en bleu, sans baskets", "Décontracté et confortable", "Bureau, sobre, avec une chemise"};

    // `initial` is the day's stored wish; `submit` receives the text to store, right before the
    // sheet closes. Cancelling calls nothing.
    MoodEditor(model::Date day, std::string initial, std::function<void(const std::string&)> submit);

    ui::Node body(ui::Context& ctx) override;

    const std::string& text() const noexcept { return text_; }
    bool focused() const noexcept { return focus_; }

private:
    void setText(std::string value);

    model::Date day_;
    std::string initial_;
    std::function<void(const std::string&)> submit_;
    std::string text_;
    bool focus_ = false;
};

// The library change of a submitted wish `text` for the day keyed `key`. The text becomes the day's
// wish (an empty text removes it; `moods` is present afterwards). A text naming a style makes it the
// day's style; an empty text removes the day's style; a text naming none removes the day's style
// only when that style came from the previous wish (`previous`), so a style picked by hand stays.
void storeWish(model::LibraryData& data, const std::string& key, const std::string& text,
               const engine::StyleWish& previous);

}  // namespace brindlery::today
