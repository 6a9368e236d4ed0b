#pragma once
// Why an image could not be read, resized or written.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/error.hpp"

namespace brindlery::platform::image {

// Closed enumerations of this layer share these two templates; each enumeration specialises them.
template <class E>
std::optional<E> fromRaw(std::string_view raw);
template <class E>
inline constexpr std::span<const E> allCases{};

enum class ImageIssue {
    notAnImage,   // unknown, malformed, truncated beyond use or hostile bytes
    tooLarge,     // the header declares more pixels than the caller allows
    unsupported,  // a recognised format this build cannot decode
    badRequest,   // a thumbnail side below 1, a quality that is not a number, an inconsistent bitmap
    encoding,     // the encoder failed
};

inline constexpr std::array<ImageIssue, 5> imageIssueCases{ImageIssue::notAnImage, ImageIssue::tooLarge,
    ImageIssue::unsupported, ImageIssue::badRequest, ImageIssue::encoding};
template <>
inline constexpr std::span<const ImageIssue> allCases<ImageIssue> = imageIssueCases;

std::string_view rawValue(ImageIssue issue);
template <>
std::optional<ImageIssue> fromRaw<ImageIssue>(std::string_view raw);
std::string message(ImageIssue issue);

using ImageError = Error<ImageIssue>;

}  // namespace brindlery::platform::image
