#pragma once
// A thread-safe cache of decoded images, bounded by a total cost (bytes per row × height).
// When an insertion passes the limit the least recently used entries go first; `purge` empties it
// (what the program calls under memory pressure). There is no count limit.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/image/bitmap.hpp"

namespace brindlery::platform::image {

class ImageCache {
public:
    explicit ImageCache(std::size_t costLimit);

    // The image under `key`, which becomes the most recently used; null when absent.
    std::shared_ptr<const Bitmap> find(const std::string& key);
    // Stores `image` under `key`, replacing an earlier entry. An image whose cost alone passes the
    // limit is not kept.
    void insert(const std::string& key, std::shared_ptr<const Bitmap> image);
    void purge();

    std::size_t costLimit() const { return costLimit_; }
    std::size_t totalCost() const;
    std::size_t count() const;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const Bitmap> image;
        std::size_t cost;
    };
    using Order = std::list<Entry>;  // most recently used first

    void removeLocked(Order::iterator it);

    const std::size_t costLimit_;
    mutable std::mutex mutex_;
    Order order_;
    std::unordered_map<std::string, Order::iterator> index_;
    std::size_t totalCost_ = 0;
};

}  // namespace brindlery::platform::image
