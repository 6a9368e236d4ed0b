#pragma once
// What a day's forecast shows: French sky words, the system symbol that pictures it, and the felt
// temperature range.

#include <string>

#include "model/library.hpp"

namespace brindlery::weather {

// "Ciel dégagé", "Éclaircies", … by WMO code; "Températures ressenties" for codes without words.
std::string sky(const model::Forecast& forecast);
// "sun.max", "cloud.sun", …; rain-like codes show "cloud.rain" only from 25 % of rain.
std::string symbol(const model::Forecast& forecast);
// "4° – 12°": both ends rounded half away from zero.
std::string range(const model::Forecast& forecast);

}  // namespace brindlery::weather
