#include "today/conditions.hpp"

#include "model/hashing.hpp"

namespace brindlery::today {

std::size_t hashValue(const Conditions& c) {
    model::detail::Hasher h;
    h.add(c.date);
    h.add(c.forecast.has_value());
    if (c.forecast) h.add(c.forecast->low).add(c.forecast->high).add(c.forecast->rain).add(c.forecast->wind).add(c.forecast->code);
    h.add(std::string(model::rawValue(c.occasion)));
    h.add(c.available);
    h.add(c.recent);
    // Summed so that the order of the pins cannot matter, whatever container holds them.
    std::size_t pins = 0;
    for (const auto& p : c.pins) pins += std::hash<std::string>{}(p);
    h.add(c.pins.size()).add(pins);
    h.add(c.savedID);
    h.add(c.savedPieces);
    h.add(c.wish);
    h.add(c.generation);
    return h.value();
}

}  // namespace brindlery::today
