#pragma once
// Checks shared by the links going out and the links coming in. They look at the scheme only;
// what a link means is for its receiver to decide.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brindlery::platform::system {

// Longest link accepted either way, in UTF-8 bytes: the Shortcut receiver takes links up to this size.
inline constexpr std::size_t maxLinkBytes = 200000;

// The scheme of an absolute URL (RFC 3986: a letter, then letters, digits, "+", "-", "."), in lower
// case; nullopt when the text does not start with one.
std::optional<std::string> schemeOf(std::string_view url);

// Throws Error<SystemIssue>: badLink (empty, a control character, no scheme), linkTooLong, or
// schemeRefused when the scheme is not one of `allowed` (compared without letter case, as schemes
// are). Returns the scheme.
std::string checkLink(std::string_view url, std::span<const std::string> allowed);

}  // namespace brindlery::platform::system
