// Day-key texts arrive from the library file and backups, zone names from the forecast service.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/error.hpp"
#include "platform/dates/date_issue.hpp"
#include "platform/dates/format.hpp"

using namespace brindlery;
using namespace brindlery::platform::dates;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const TimeZone zurich = TimeZone::named("Europe/Zurich");
    // A day text that reads must write back to itself.
    if (auto day = parseDayKey(text, zurich)) {
        if (formatPattern(*day, "yyyy-MM-dd", zurich) != text) std::abort();
    }
    try {
        const TimeZone zone = TimeZone::named(text);
        (void)formatPattern(Date{762699909}, "yyyy-MM-dd HH:mm", zone);
    } catch (const Error<DateIssue>&) {
    }
    (void)formatPattern(Date{762699909}, text, zurich);
    return 0;
}
