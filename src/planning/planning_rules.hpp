#pragma once
// The rule book of the planning: which day style an event title points to, which style wins among
// several, what the evening reminder about a day says, and which reminders to schedule now.
//
// Pure functions of their arguments, safe on any thread; the keyword table is built once.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/accords.hpp"
#include "model/garment.hpp"
#include "model/library.hpp"
#include "platform/dates/date.hpp"

namespace brindlery::planning {

using model::Date;
using model::Occasion;

struct PlanningRules {
    PlanningRules() = delete;

    // The evening reminders' notification identifiers: this prefix and the day key.
    static constexpr std::string_view eveningPrefix = "brindlery.evening.";
    // The user-info key holding the day key of a reminder.
    static constexpr std::string_view dayInfoKey = "brindleryDay";
    // Fired reminders are remembered this long.
    static constexpr double historySeconds = 172800;

    struct Message {
        std::string target;  // day key "yyyy-MM-dd" of the day the reminder is about
        Date fire{};         // when it is shown, the evening before
        std::string title;
        std::string body;    // two lines: weather words, then the pieces

        bool operator==(const Message&) const = default;
    };

    struct Input {
        Date date{};
        std::string dayKey;
        Date fire{};
        model::Forecast weather;
        Occasion occasion = Occasion::office;
        std::vector<std::string> recent;
        std::vector<model::Garment> planned;
        std::string wish;

        bool operator==(const Input&) const = default;
    };

    struct Schedule {
        std::vector<Message> upcoming;  // to add, in the order of the messages
        std::set<std::string> stale;    // pending evening reminders to remove
        std::map<std::string, double> history;  // identifier → firing time, seconds since 1970

        bool operator==(const Schedule&) const = default;
    };

    using Markers = std::vector<std::pair<Occasion, std::unordered_set<std::string>>>;

    // The keyword rows in order of precedence: smart, office, sport, casual.
    static const Markers& markers();
    static const std::unordered_set<std::string>& cancellationWords();

    static std::string identifier(std::string_view dayKey);

    static std::optional<Occasion> eventStyle(std::string_view title);
    static std::optional<Occasion> strongest(const std::set<Occasion>& styles);

    static std::optional<Message> recommendation(const Input& input, const std::vector<model::Garment>& wardrobe,
                                                 const engine::Accords& styling);

    static Schedule schedule(const std::vector<Message>& messages, Date now, const std::map<std::string, double>& previous,
                             const std::set<std::string>& pending, const std::set<std::string>& delivered);

    // The parts of a reminder body.
    static std::string pieceName(const model::Garment& garment);
    static std::vector<std::string> weatherWords(const model::Forecast& forecast, bool planned);
};

}  // namespace brindlery::planning
