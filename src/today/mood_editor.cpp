/*
 * Builds the screen where the user types a wish for one day, and writes such a wish into the
 * library data. The text being edited is the state the controls share: typing, a tapped example
 * and the clear button all change it, and each build of the body parses it afresh to choose the
 * hint, the button's label and whether the button is enabled. The result leaves through the submit
 * callback, after which the screen is dismissed. Storing is a separate step that the editor does
 * not call itself; it keeps the day's text and its occasion in agreement.
 */
#include "today/mood_editor.hpp"

#include <utility>
#include <vector>

#include "design/controls.hpp"
#include "design/fonts.hpp"
#include "design/palette.hpp"
#include "model/day_keys.hpp"
#include "platform/text/text.hpp"

namespace brindlery::today {

using design::Palette;

// The starting text goes through the same length limit as typed text. initial_ keeps the unclipped
// value, and serves later only to tell whether there was a wish to clear.
MoodEditor::MoodEditor(model::Date day, std::string initial, std::function<void(const std::string&)> submit)
    : day_(day), initial_(std::move(initial)), submit_(std::move(submit)) {
    setText(initial_);
}

// The constructor, the field, the example rows and the clear button all write text_ through here,
// so the limit holds for each of them. A text of exactly maximumLength characters is kept whole.
void MoodEditor::setText(std::string value) {
    // Counted in characters as the user sees them, so an accent is never cut off its letter.
    if (platform::text::graphemeCount(value) > maximumLength)
        value = platform::text::graphemePrefix(value, maximumLength);
    text_ = std::move(value);
}

ui::Node MoodEditor::body(ui::Context& ctx) {
    const auto& env = ctx.env();
    const engine::StyleWish wish(text_);
    const bool empty = wish.raw.empty();
    const bool recognised = !wish.prefer.empty() || !wish.avoid.empty() || wish.occasion.has_value();
    // Nothing to clear, or a text the parser cannot use.
    const bool blocked = (empty && initial_.empty()) || (!empty && !recognised);

    // The closures hold this rather than a copy of the text, so the editor must outlive the nodes
    // built here.
    ui::Binding<std::string> field([this] { return text_; },
                                   [this](std::string v) {
                                       focus_ = true;
                                       setText(std::move(v));
                                   });

    ui::Background fieldBack;
    fieldBack.color = Palette::surface();
    fieldBack.shape = ui::Shape{ui::ShapeKind::roundedRectangle, 20, true};
    fieldBack.stroke = Palette::forest().opacity(focus_ ? 0.42 : 0.12);
    fieldBack.strokeWidth = 1;

    ui::Node reading;
    // With no text, reading stays a default node but still takes its place in the column below.
    if (!empty) {
        reading = (recognised ? ui::Label(wish.summary(), "checkmark.circle")
                              : ui::Label("Précise un style, une couleur ou une pièce à éviter.", "info.circle"))
                      .font(ui::Font::subheadline)
                      .fontWeight(ui::Weight::medium)
                      .foreground(Palette::forest())
                      .id("mood-read");
    }

    ui::Frame wideRows;
    wideRows.maxWidth = ui::infinity;
    std::vector<ui::Node> rows;
    for (std::string_view example : examples) {
        ui::Frame row;
        row.maxWidth = ui::infinity;
        row.minHeight = 43;
        rows.push_back(ui::Button(ui::HStack({ui::Text(std::string(example)), ui::Spacer(),
                                               ui::SystemImage("arrow.up.left").font(ui::Font::caption)})
                                      .frame(row),
                                  [this, example] {
                                      setText(std::string(example));
                                      focus_ = false;
                                  })
                           .font(ui::Font::subheadline)
                           .foreground(Palette::ink())
                           .frame(row));
        rows.push_back(ui::Divider());
    }

    ui::Node content =
        ui::VStack({
            ui::Text(platform::text::uppercased(model::shortDate(day_, "EEEE d MMMM"), platform::text::frenchSwitzerland))
                .font(design::Fonts::smallCaps())
                .foreground(Palette::forest()),
            ui::Text("Quelle est ton envie ?").font(design::Fonts::book(30)).minimumScaleFactor(0.76),
            ui::TextField("Une soirée chic, en bleu, sans baskets…", field, ui::Axis::vertical)
                .lines(3, 5)
                .onSubmit([this] { focus_ = false; })
                .font(ui::Font::system(18))
                .padding(18)
                .background(std::move(fieldBack))
                .id("mood-text"),
            std::move(reading),
            ui::VStack(std::move(rows)).alignment(ui::Alignment::leading).spacing(9).frame(wideRows),
            ui::Text("Tes envies s’appliquent à cette journée. Tu gardes la main sur les pièces épinglées.")
                .font(ui::Font::footnote)
                .foreground(Palette::muted()),
        })
            .alignment(ui::Alignment::leading)
            .spacing(18)
            .padding(ui::EdgeInsets{0, 21, 16, 21});

    auto dismiss = env.dismiss;
    ui::Node go = design::CapsuleAction{true}
                      .button(ui::Label(empty ? "Revenir au style du jour" : "Composer ma tenue", "sparkles"),
                              [this, raw = wish.raw, dismiss] {
                                  focus_ = false;
                                  if (submit_) submit_(raw);
                                  if (dismiss) dismiss();
                              },
                              env)
                      .disabled(blocked)
                      .opacity(blocked ? 0.42 : 1.0)
                      .id("mood-go");
    ui::Frame wide;
    wide.maxWidth = ui::infinity;
    // The scroll view takes all the height left over, which keeps the button bar at the bottom
    // however short the content is.
    ui::Frame rest = wide;
    rest.maxHeight = ui::infinity;
    rest.alignment = ui::Alignment::top;
    ui::Node bar = ui::VStack({std::move(go)})
                       .padding(ui::EdgeInsets{10, 20, 10, 20})
                       .frame(wide)
                       .background(Palette::paper());

    ui::Node stack = ui::NavigationStack(
                         ui::VStack({ui::ScrollView(std::move(content)).frame(rest), std::move(bar)})
                             .spacing(0)
                             .background(Palette::paper())
                             .foreground(Palette::ink())
                             .tint(Palette::forest()))
                         .navigationTitle("", true)
                         .toolbar(ui::ToolbarPlacement::cancellation, ui::Button("Annuler", [dismiss] {
                                      if (dismiss) dismiss();
                                  }));
    if (!text_.empty())
        stack.toolbar(ui::ToolbarPlacement::confirmation, ui::Button("Effacer", [this] { setText({}); }));
    return stack;
}

// previous must be the wish in force before this change: its occasion is compared with the stored
// one to tell where that one came from.
void storeWish(model::LibraryData& data, const std::string& key, const std::string& text,
               const engine::StyleWish& previous) {
    auto moods = data.moods.value_or(std::map<std::string, std::string>{});
    if (text.empty()) moods.erase(key);
    else moods[key] = text;
    // moods holds a map from here on, even when the erase above left it empty.
    data.moods = std::move(moods);

    const engine::StyleWish parsed(text);
    if (!parsed.occasion && !text.empty()) {
        // If previous set office and office is stored, a new text without an occasion removes the
        // entry; any other stored style stays. When neither side has a value they compare equal
        // too, and the erase does nothing.
        std::optional<model::Occasion> explicitStyle;
        if (auto it = data.occasions.find(key); it != data.occasions.end()) explicitStyle = it->second;
        // Only a style the previous wish had set goes with it; one picked in the style menu stays.
        if (explicitStyle == previous.occasion) data.occasions.erase(key);
    } else if (parsed.occasion) {
        // An occasion named in the text replaces whatever was stored for the day, a style picked
        // in the menu included.
        data.occasions[key] = *parsed.occasion;
    } else {
        data.occasions.erase(key);
    }
}

}  // namespace brindlery::today
