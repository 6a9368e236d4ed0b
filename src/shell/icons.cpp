/*
 * Turns an icon name into a complete inline SVG element. A fixed table maps each name to inner
 * markup, iconMarkup looks a name up in it, and iconSvg wraps the result in a shared <svg> tag
 * that sets the stroke, line width and caps. A name with no entry still gives an element: it
 * carries the placeholder drawing and the escaped name in an attribute. The table is built on
 * first use and not changed afterwards, so the functions can be called in any order and the
 * pointers into it stay valid.
 */
#include "shell/icons.hpp"

#include <map>

#include "shell/html_text.hpp"

namespace brindlery::shell {

namespace {

// Strokes unless the markup fills itself; one stroke width for the whole set keeps it even.
const std::map<std::string, std::string, std::less<>>& icons() {
    // The map is built on the first call, and C++ makes that initialisation thread-safe. Entries
    // hold inner markup alone and inherit fill="none", the stroke colour and the width from the
    // tag iconSvg writes; solid shapes override these with their own fill. Details drawn on a
    // solid shape use --bry-knockout, or white when the page does not define it. The svg delimiter
    // on the raw strings is needed because some drawings contain a parenthesis followed by a
    // quote, which would end a plain raw string. Source order is free, but names must be unique,
    // since a map silently keeps one entry per key.
    static const std::map<std::string, std::string, std::less<>> table = {
        {"arrow.clockwise", R"svg(<path d="M19 12a7 7 0 1 1-2.1-5L19 9"/><path d="M19 4v5h-5"/>)svg"},
        {"chevron.left", R"svg(<path d="m15 6-6 6 6 6"/>)svg"},
        {"chevron.right", R"svg(<path d="m9 6 6 6-6 6"/>)svg"},
        {"cloud.bolt.rain",
         R"svg(<path d="M7 15a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 6.5a4.3 4.3 0 0 1-.5 8.5"/><path d="m12.5 12-2 4h3l-2 4M7.5 18l-1 2.5M17 18l-1 2.5"/>)svg"},
        {"cloud.fog", R"svg(<path d="M7 13a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 4.5a4.3 4.3 0 0 1-.5 8.5z"/><path d="M4 17h16M6 20.5h12"/>)svg"},
        {"cloud.rain",
         R"svg(<path d="M7 15a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 6.5a4.3 4.3 0 0 1-.5 8.5z"/><path d="m8 18-1 2.5M12.5 18l-1 2.5M17 18l-1 2.5"/>)svg"},
        {"cloud.sleet",
         R"svg(<path d="M7 15a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 6.5a4.3 4.3 0 0 1-.5 8.5z"/><path d="m8 18-1 2.5M16 18l-1 2.5"/><circle cx="12" cy="19.5" r=".8" fill="currentColor"/>)svg"},
        {"cloud.snow",
         R"svg(<path d="M7 15a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 6.5a4.3 4.3 0 0 1-.5 8.5z"/><path d="M8 18.5v.5M12 20v.5M16 18.5v.5"/>)svg"},
        {"drop", R"svg(<path d="M12 3.5s-6 6.5-6 10.5a6 6 0 0 0 12 0c0-4-6-10.5-6-10.5z"/>)svg"},
        {"exclamationmark.triangle",
         R"svg(<path d="M10.3 4.5a2 2 0 0 1 3.4 0l7.5 13A2 2 0 0 1 19.5 20.5h-15a2 2 0 0 1-1.7-3z"/><path d="M12 9.5v4.5M12 17v.5"/>)svg"},
        {"house", R"svg(<path d="M4 11 12 4l8 7"/><path d="M6 9.5V20h4.5v-5.5h3V20H18V9.5"/>)svg"},
        {"location", R"svg(<path d="M20.5 3.5 3.5 10.5l7.5 2.5 2.5 7.5z"/>)svg"},
        {"sun.max",
         R"svg(<circle cx="12" cy="12" r="4"/><path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4"/>)svg"},
        {"thermometer.medium",
         R"svg(<path d="M10 13.5V5a2 2 0 0 1 4 0v8.5a4 4 0 1 1-4 0z"/><path d="M12 10v6"/>)svg"},
        {"wind", R"svg(<path d="M3 9h11a2.5 2.5 0 1 0-2.5-2.5M3 13h15a2.5 2.5 0 1 1-2.5 2.5M3 17h7"/>)svg"},
        {"arrow.triangle.2.circlepath",
         R"svg(<path d="M5 11a7 7 0 0 1 12-4.9L19 8"/><path d="M19 4v4h-4"/><path d="M19 13a7 7 0 0 1-12 4.9L5 16"/><path d="M5 20v-4h4"/>)svg"},
        {"arrow.up.left", R"svg(<path d="M18 18 6 6"/><path d="M6 15V6h9"/>)svg"},
        {"arrow.uturn.backward", R"svg(<path d="M9 14 4 9l5-5"/><path d="M4 9h10a6 6 0 0 1 0 12h-3"/>)svg"},
        {"bookmark", R"svg(<path d="M6 3h12v18l-6-4.5L6 21z"/>)svg"},
        {"bookmark.fill", R"svg(<path fill="currentColor" d="M6 3h12v18l-6-4.5L6 21z"/>)svg"},
        {"bubble.left.and.text.bubble.right",
         R"svg(<path d="M3 5h11v8H8l-3 3v-3H3z"/><path d="M14 9h7v8h-2v3l-3-3h-5v-4"/><path d="M16 12h3M16 14.5h3"/>)svg"},
        {"calendar", R"svg(<rect x="3.5" y="5" width="17" height="15" rx="2.5"/><path d="M3.5 10h17M8 3v4M16 3v4"/>)svg"},
        {"calendar.badge.checkmark",
         R"svg(<path d="M13 20H6a2.5 2.5 0 0 1-2.5-2.5v-10A2.5 2.5 0 0 1 6 5h12a2.5 2.5 0 0 1 2.5 2.5V12"/><path d="M3.5 10h17M8 3v4M16 3v4"/><path d="m15 18 2 2 4-4"/>)svg"},
        {"camera",
         R"svg(<path d="M3 8.5A1.5 1.5 0 0 1 4.5 7H8l1.5-2.5h5L16 7h3.5A1.5 1.5 0 0 1 21 8.5v10a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z"/><circle cx="12" cy="13" r="3.8"/>)svg"},
        {"checkmark", R"svg(<path d="m4.5 12.5 5 5 10-11"/>)svg"},
        {"checkmark.circle", R"svg(<circle cx="12" cy="12" r="9"/><path d="m8 12.5 3 3 5-6"/>)svg"},
        {"checkmark.circle.fill",
         R"svg(<circle cx="12" cy="12" r="9.5" fill="currentColor" stroke="none"/><path d="m8 12.5 3 3 5-6" stroke="var(--bry-knockout, #fff)"/>)svg"},
        {"chevron.down", R"svg(<path d="m6 9 6 6 6-6"/>)svg"},
        {"chevron.up", R"svg(<path d="m6 15 6-6 6 6"/>)svg"},
        {"circle", R"svg(<circle cx="12" cy="12" r="9"/>)svg"},
        {"clock", R"svg(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3.5 2"/>)svg"},
        {"clock.badge.exclamationmark",
         R"svg(<path d="M20.5 12.5A8.5 8.5 0 1 1 12 3.5"/><path d="M12 7.5v4.5l3 2"/><path d="M19 3v5M19 10.5v.5"/>)svg"},
        {"cloud", R"svg(<path d="M7 18.5a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 10a4.3 4.3 0 0 1-.5 8.5z"/>)svg"},
        {"cloud.sun",
         R"svg(<path d="M5.6 10.6a3.5 3.5 0 1 1 6.2-3.1"/><path d="M8.5 2.5V3.5M3 8H2.5M4.6 4.1l.7.7M12.4 4.1l-.7.7"/><path d="M9.5 20.5a3.8 3.8 0 0 1-.4-7.6 5 5 0 0 1 9.4-.9 3.6 3.6 0 0 1-.4 8.5z"/>)svg"},
        {"cloud.slash",
         R"svg(<path d="M9 18.5H7a4.5 4.5 0 0 1-.6-9M9 6a6 6 0 0 1 9 4 4.3 4.3 0 0 1 1.6 7.4M14 18.5h3.5"/><path d="m4 4 16 16"/>)svg"},
        {"ellipsis",
         R"svg(<circle cx="5.5" cy="12" r="1.6" fill="currentColor" stroke="none"/><circle cx="12" cy="12" r="1.6" fill="currentColor" stroke="none"/><circle cx="18.5" cy="12" r="1.6" fill="currentColor" stroke="none"/>)svg"},
        {"exclamationmark.circle", R"svg(<circle cx="12" cy="12" r="9"/><path d="M12 7v6M12 16.5v.5"/>)svg"},
        {"hanger",
         R"svg(<path d="M10 7a2 2 0 1 1 2.8 1.8c-.5.3-.8.7-.8 1.2v1"/><path d="M12 11 3.5 16.5c-.9.6-.5 2 .6 2h15.8c1.1 0 1.5-1.4.6-2z"/>)svg"},
        {"heart.fill",
         R"svg(<path fill="currentColor" d="M12 20.5S3 15 3 8.8A4.8 4.8 0 0 1 12 6.5a4.8 4.8 0 0 1 9 2.3c0 6.2-9 11.7-9 11.7z"/>)svg"},
        {"info.circle", R"svg(<circle cx="12" cy="12" r="9"/><path d="M12 11v6M12 7.5v.5"/>)svg"},
        {"lightbulb",
         R"svg(<path d="M9 17.5h6M10 20.5h4"/><path d="M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2V17h5v-1.1c0-.8.4-1.5 1-2A6 6 0 0 0 12 3z"/>)svg"},
        {"magnifyingglass", R"svg(<circle cx="10.5" cy="10.5" r="6.5"/><path d="m15.5 15.5 5 5"/>)svg"},
        {"minus.circle", R"svg(<circle cx="12" cy="12" r="9"/><path d="M7.5 12h9"/>)svg"},
        {"pencil", R"svg(<path d="M4 20l1-4.5L16.5 4a2 2 0 0 1 3 0l.5.5a2 2 0 0 1 0 3L8.5 19z"/><path d="m14.5 6 3.5 3.5"/>)svg"},
        {"person.2",
         R"svg(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 19.5a6.5 6.5 0 0 1 13 0"/><path d="M15 4.8a3.5 3.5 0 0 1 0 6.4M17.5 13.5a6.5 6.5 0 0 1 4 6"/>)svg"},
        {"person.crop.square",
         R"svg(<rect x="3.5" y="3.5" width="17" height="17" rx="3"/><circle cx="12" cy="10" r="3.2"/><path d="M6.5 20a5.5 5.5 0 0 1 11 0"/>)svg"},
        {"photo.on.rectangle",
         R"svg(<rect x="6" y="3.5" width="15" height="12" rx="2"/><path d="M3 8v9.5A2.5 2.5 0 0 0 5.5 20H17"/><path d="m6 13 4-4 4 4 2-2 5 5"/>)svg"},
        {"pin.fill",
         R"svg(<path fill="currentColor" d="M8 3h8l-1 5 3 4v1.5H6V12l3-4z"/><path d="M12 13.5V21"/>)svg"},
        {"pin.slash", R"svg(<path d="M8 3h8l-1 5 3 4v1.5H6V12l3-4z"/><path d="M12 13.5V21"/><path d="m4 4 16 16"/>)svg"},
        {"plus", R"svg(<path d="M12 4.5v15M4.5 12h15"/>)svg"},
        {"scissors",
         R"svg(<circle cx="6" cy="7" r="2.8"/><circle cx="6" cy="17" r="2.8"/><path d="M8.3 8.6 20 18M8.3 15.4 20 6"/>)svg"},
        {"slider.horizontal.3",
         R"svg(<path d="M3 6h10M17 6h4M3 12h4M11 12h10M3 18h12M19 18h2"/><circle cx="15" cy="6" r="2"/><circle cx="9" cy="12" r="2"/><circle cx="17" cy="18" r="2"/>)svg"},
        {"sparkle", R"svg(<path d="M12 3c.6 4.6 2.4 6.4 7 7-4.6.6-6.4 2.4-7 7-.6-4.6-2.4-6.4-7-7 4.6-.6 6.4-2.4 7-7z"/>)svg"},
        {"sparkles",
         R"svg(<path d="M10 5c.6 4 2 5.4 6 6-4 .6-5.4 2-6 6-.6-4-2-5.4-6-6 4-.6 5.4-2 6-6z"/><path d="M18 2.5c.3 1.8.9 2.4 2.7 2.7-1.8.3-2.4.9-2.7 2.7-.3-1.8-.9-2.4-2.7-2.7 1.8-.3 2.4-.9 2.7-2.7zM18 15.5c.3 1.5.8 2 2.3 2.3-1.5.3-2 .8-2.3 2.3-.3-1.5-.8-2-2.3-2.3 1.5-.3 2-.8 2.3-2.3z"/>)svg"},
        {"square.and.arrow.down",
         R"svg(<path d="M8 9.5H6.5A1.5 1.5 0 0 0 5 11v8.5A1.5 1.5 0 0 0 6.5 21h11a1.5 1.5 0 0 0 1.5-1.5V11a1.5 1.5 0 0 0-1.5-1.5H16"/><path d="M12 3v11M8.5 10.5 12 14l3.5-3.5"/>)svg"},
        {"square.and.arrow.up",
         R"svg(<path d="M8 9.5H6.5A1.5 1.5 0 0 0 5 11v8.5A1.5 1.5 0 0 0 6.5 21h11a1.5 1.5 0 0 0 1.5-1.5V11a1.5 1.5 0 0 0-1.5-1.5H16"/><path d="M12 15V3M8.5 6.5 12 3l3.5 3.5"/>)svg"},
        {"text.bubble", R"svg(<path d="M3.5 5h17v11H10l-4.5 4v-4h-2z"/><path d="M7.5 9h9M7.5 12h6"/>)svg"},
        {"text.bubble.fill",
         R"svg(<path fill="currentColor" d="M3.5 5h17v11H10l-4.5 4v-4h-2z"/><path d="M7.5 9h9M7.5 12h6" stroke="var(--bry-knockout, #fff)"/>)svg"},
        {"xmark", R"svg(<path d="m6 6 12 12M18 6 6 18"/>)svg"},
        {"xmark.circle.fill",
         R"svg(<circle cx="12" cy="12" r="9.5" fill="currentColor" stroke="none"/><path d="m8.5 8.5 7 7M15.5 8.5l-7 7" stroke="var(--bry-knockout, #fff)"/>)svg"},
    };
    // Handed out by reference, so all callers share one table and no lookup copies the drawings.
    return table;
}

// Kept apart from the table so that iconMarkup still answers null for an unknown name and
// drawnIcons does not list it. It is a dashed box, 3 units drawn and 2 left open, around a
// question mark.
constexpr std::string_view placeholder =
    R"svg(<rect x="4" y="4" width="16" height="16" rx="3" stroke-dasharray="3 2"/><path d="M9.8 9.5a2.3 2.3 0 1 1 3 2.2c-.5.2-.8.6-.8 1.1v.7M12 16v.5"/>)svg";

}  // namespace

// The match is exact and case-sensitive: "plus" is found, "Plus" gives null. The pointer refers to
// the string inside the table, so the caller must not free it and may keep it.
const std::string* iconMarkup(std::string_view name) {
    // The std::less<> comparator lets find compare the string_view directly, without building a
    // std::string for each lookup.
    auto it = icons().find(name);
    // The end iterator must not be dereferenced, so a missing name is turned into null here and
    // callers test for that.
    return it == icons().end() ? nullptr : &it->second;
}

// Builds the element in order: opening tag, optional marker attribute, drawing, closing tag. For
// "plus" the drawing is the table's cross; for a name such as "abc" the tag gains
// data-missing-icon="abc" and the placeholder follows.
std::string iconSvg(std::string_view name) {
    const std::string* markup = iconMarkup(name);
    std::string out;
    // A starting capacity, not a limit: a longer drawing makes the string grow.
    out.reserve(256);
    // The tag is left open, without its final bracket, so that an attribute can still be added
    // below. It sets no width or height, which leaves the size to the page's styles for class "i".
    // aria-hidden keeps the drawing out of the accessibility tree, so any spoken label has to come
    // from the surrounding element.
    out += R"svg(<svg class="i" viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round")svg";
    // This test and the one that picks the drawing read the same pointer, so the marker attribute
    // and the placeholder appear together or not at all.
    if (!markup) {
        // The leading space separates this attribute from the one before it.
        out += R"svg( data-missing-icon=")svg";
        // The name comes from the caller and lands inside a quoted attribute, so it is escaped:
        // a"b is written as a&quot;b and cannot close the attribute early.
        appendEscaped(out, name);
        out += '"';
    }
    out += '>';
    // The drawing is appended unescaped because it is markup from the table above; escaping it
    // would show the tags as text.
    if (markup) out += *markup;
    else out += placeholder;
    out += "</svg>";
    return out;
}

// The names come out in the map's sorted order, whatever their order in the source, so
// "arrow.clockwise" is first. The strings are copies that the caller owns.
std::vector<std::string> drawnIcons() {
    std::vector<std::string> names;
    // Only the key is used; the markup is bound because a map element is a pair.
    for (const auto& [name, markup] : icons()) names.push_back(name);
    return names;
}

}  // namespace brindlery::shell
