/*
 * Folds field after field into one running hash through chained add calls and hands the result out
 * by value(); the fold depends on order, so equal records must feed their fields in the same
 * sequence.
 */
#pragma once
// Combining field hashes for the records' in-memory hash values.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/dates/date.hpp"

namespace brindlery::model::detail {

class Hasher {
public:
    template <class T>
    Hasher& add(const T& value) {
        mix(std::hash<T>{}(value));
        return *this;
    }
    template <class T>
    Hasher& add(const std::optional<T>& value) {
        // The presence flag goes in first, so an absent optional still takes its step in the
        // sequence.
        mix(value ? 1 : 0);
        if (value) add(*value);
        return *this;
    }
    template <class T>
    Hasher& add(const std::vector<T>& values) {
        // The size marks where the list ends: {a} then {b, c} feeds a different sequence from {a,
        // b} then {c}.
        mix(values.size());
        for (const T& value : values) add(value);
        return *this;
    }
    template <class K, class V>
    Hasher& add(const std::map<K, V>& values) {
        mix(values.size());
        for (const auto& [key, value] : values) add(key).add(value);
        return *this;
    }
    // Equal doubles must hash equally: 0.0 and -0.0 compare equal.
    Hasher& add(double value) {
        mix(std::hash<double>{}(value == 0 ? 0.0 : value));
        return *this;
    }
    Hasher& add(platform::dates::Date date) { return add(date.seconds); }
    std::size_t value() const { return state_; }

private:
    void mix(std::size_t h) { state_ ^= h + 0x9e3779b97f4a7c15ULL + (state_ << 6) + (state_ >> 2); }
    std::size_t state_ = 0;
};

}  // namespace brindlery::model::detail
