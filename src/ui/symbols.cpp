/*
 * Keeps one process-wide set of icon names, seeded with a built-in list and only ever added to,
 * and does every read and insert under a single lock.
 */
#include "ui/symbols.hpp"

#include <mutex>
#include <set>

namespace brindlery::ui {

namespace {

std::mutex mutex;

// Takes no lock itself, so callers must hold `mutex` for as long as they use the reference. The
// transparent std::less<> lets count() take a string_view without building a string.
std::set<std::string, std::less<>>& registry() {
    static std::set<std::string, std::less<>> names = {
        "arrow.triangle.2.circlepath", "arrow.up.left", "arrow.uturn.backward", "bookmark", "bookmark.fill",
        "bubble.left.and.text.bubble.right", "calendar", "calendar.badge.checkmark", "camera", "checkmark",
        "checkmark.circle", "checkmark.circle.fill", "chevron.down", "chevron.up", "circle", "clock",
        "clock.badge.exclamationmark", "cloud", "cloud.slash", "cloud.sun", "ellipsis", "exclamationmark.circle",
        "hanger", "heart.fill", "info.circle", "lightbulb", "magnifyingglass", "minus.circle", "pencil", "person.2",
        "person.crop.square", "photo.on.rectangle", "pin.fill", "pin.slash", "plus", "scissors", "slider.horizontal.3",
        "sparkle", "sparkles", "square.and.arrow.down", "square.and.arrow.up", "text.bubble", "text.bubble.fill",
        "xmark", "xmark.circle.fill"};
    return names;
}

}  // namespace

bool isKnownSymbol(std::string_view name) {
    std::lock_guard lock(mutex);
    return registry().count(name) > 0;
}

void registerSymbol(std::string name) {
    std::lock_guard lock(mutex);
    registry().insert(std::move(name));
}

std::vector<std::string> knownSymbols() {
    std::lock_guard lock(mutex);
    // Copied while the lock is held, so the caller can walk the list while other threads register
    // names.
    return {registry().begin(), registry().end()};
}

}  // namespace brindlery::ui
