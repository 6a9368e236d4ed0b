// Day keys are made on every lookup of a day's entries; these measure the direct "yyyy-MM-dd"
// writer against a kept ICU formatter, and the other calendar calls made per day.
#include <benchmark/benchmark.h>

#include "platform/dates/calendar.hpp"
#include "platform/dates/format.hpp"

using namespace brindlery::platform::dates;

namespace {

// Times formatting, start-of-day and component calls on a moment that moves forward by 3917
// seconds, a little over an hour, at each pass. About 22 passes fall within one day, so the calls
// meet both repeated and new days. The zone is built at the first call and then handed out by
// reference.
const TimeZone& zurich() {
    static const TimeZone zone = TimeZone::named("Europe/Zurich");
    return zone;
}

void dayKeyInDeviceZone(benchmark::State& state) {
    ScopedDeviceTimeZone device(zurich());
    double seconds = 762699909;
    for (auto _ : state) {
        // deviceTimeZone() is asked inside the loop, so its cost counts in the timing.
        benchmark::DoNotOptimize(formatPattern(Date{seconds}, "yyyy-MM-dd", deviceTimeZone()));
        seconds += 3917;
    }
}
BENCHMARK(dayKeyInDeviceZone);

void dayKeyThroughFormatter(benchmark::State& state) {
    double seconds = 762699909;
    for (auto _ : state) {
        // In an ICU pattern the quoted hyphens give the same text as yyyy-MM-dd, but the pattern
        // string differs, which keeps this call off the direct writer.
        benchmark::DoNotOptimize(formatPattern(Date{seconds}, "yyyy'-'MM'-'dd", zurich()));
        seconds += 3917;
    }
}
BENCHMARK(dayKeyThroughFormatter);

void weekdayDayMonth(benchmark::State& state) {
    double seconds = 762699909;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatPattern(Date{seconds}, "EEEE d MMMM", zurich()));
        seconds += 3917;
    }
}
BENCHMARK(weekdayDayMonth);

void startOfDayShifted(benchmark::State& state) {
    double seconds = 762699909;
    for (auto _ : state) {
        benchmark::DoNotOptimize(startOfDay(Date{seconds}, 1, zurich()));
        seconds += 3917;
    }
}
BENCHMARK(startOfDayShifted);

void dateComponents(benchmark::State& state) {
    double seconds = 762699909;
    for (auto _ : state) {
        benchmark::DoNotOptimize(components(Date{seconds}, zurich()));
        seconds += 3917;
    }
}
BENCHMARK(dateComponents);

}  // namespace
