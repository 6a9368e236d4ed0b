#pragma once
// What a garment's own comment (its `feedback`) says about one occasion: «Idéal pour le bureau»
// favours it for the office, «Jamais au sport» rules it out for sport.
//
// A pure function, safe on any thread; the engine calls it for every candidate piece.

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "model/garment.hpp"

namespace brindlery::engine {

enum class CommentSignal { preference, warning, neutral };
inline constexpr std::array<CommentSignal, 3> commentSignalCases{CommentSignal::preference,
    CommentSignal::warning, CommentSignal::neutral};
std::string_view rawValue(CommentSignal signal);

// Reads the first 1000 characters of the comment, sentence by sentence (cut at . ! ; and line
// feeds; questions skipped). A warning decides at once; a preference counts only in a sentence
// without a general negation. No comment gives `neutral`.
CommentSignal commentSignalOf(const model::Garment& garment, model::Occasion occasion);
CommentSignal commentSignalOf(std::string_view comment, model::Occasion occasion);

}  // namespace brindlery::engine

namespace brindlery::model {
template <>
std::optional<engine::CommentSignal> fromRaw<engine::CommentSignal>(std::string_view raw);
template <>
inline constexpr std::span<const engine::CommentSignal> allCases<engine::CommentSignal> =
    engine::commentSignalCases;
}  // namespace brindlery::model
