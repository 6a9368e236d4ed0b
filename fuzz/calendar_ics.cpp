// Arbitrary bytes as a calendar file: the reader must never crash or loop, only skip what it
// cannot read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/calendar/ics.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

using namespace brindlery::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto zone = dates::TimeZone::named("Europe/Zurich");
    static const auto from = *dates::makeDate({2025, 3, 1, 0, 0, 0, 0}, zone);
    static const auto to = *dates::makeDate({2025, 3, 15, 0, 0, 0, 0}, zone);
    calendar::IcsReading reading;
    reading.userAddresses = {"me@example.ch"};
    reading.maximumOccurrences = 2000;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)calendar::readIcs(bytes, from, to, zone, reading);
    return 0;
}
