/*
 * Gives the values of three calendar status enumerations their text names, through one function
 * name overloaded by argument type. The switches have no default branch, so a compiler can warn
 * when a new enumerator lacks its case. The returned views point to string literals and stay valid
 * for the whole run.
 */
#include "platform/calendar/calendar.hpp"

namespace brindlery::platform::calendar {

std::string_view rawValue(AuthorizationStatus status) {
    switch (status) {
        case AuthorizationStatus::notDetermined: return "notDetermined";
        case AuthorizationStatus::restricted: return "restricted";
        case AuthorizationStatus::denied: return "denied";
        case AuthorizationStatus::fullAccess: return "fullAccess";
        case AuthorizationStatus::writeOnly: return "writeOnly";
    }
    // Reached only by a value that matches no case, such as a number cast to the enumeration; it
    // never reads as granted access.
    return "notDetermined";
}

std::string_view rawValue(EventStatus status) {
    switch (status) {
        case EventStatus::none: return "none";
        case EventStatus::confirmed: return "confirmed";
        case EventStatus::tentative: return "tentative";
        case EventStatus::cancelled: return "cancelled";
    }
    return "none";
}

std::string_view rawValue(ParticipantStatus status) {
    switch (status) {
        case ParticipantStatus::unknown: return "unknown";
        case ParticipantStatus::pending: return "pending";
        case ParticipantStatus::accepted: return "accepted";
        case ParticipantStatus::declined: return "declined";
        case ParticipantStatus::tentative: return "tentative";
        case ParticipantStatus::delegated: return "delegated";
        case ParticipantStatus::completed: return "completed";
        case ParticipantStatus::inProcess: return "inProcess";
    }
    return "unknown";
}

}  // namespace brindlery::platform::calendar
