/*
 * Gives every weather fault a fixed French sentence for the user.
 */
#include "weather/weather_issue.hpp"

namespace brindlery::weather {

std::string message(WeatherIssue issue) {
    switch (issue) {
        case WeatherIssue::badURL: return "L’adresse du service météo n’est pas valable.";
        case WeatherIssue::badServerResponse: return "Le service météo a donné une réponse inattendue.";
        case WeatherIssue::cannotParseResponse: return "La réponse du service météo ne peut pas être lue.";
    }
    // Reached only by a value outside the enumerators; it repeats the unexpected-answer sentence
    // so that some text is returned.
    return "Le service météo a donné une réponse inattendue.";
}

}  // namespace brindlery::weather
