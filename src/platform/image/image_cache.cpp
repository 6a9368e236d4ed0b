/*
 * Keeps recency in a list and finds entries through a map from key to list iterator. List
 * iterators survive splicing and other entries' removal, so the map stays valid. The two
 * containers and the running total change together under one mutex.
 */
#include "platform/image/image_cache.hpp"

namespace brindlery::platform::image {

ImageCache::ImageCache(std::size_t costLimit) : costLimit_(costLimit) {}

std::shared_ptr<const Bitmap> ImageCache::find(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing relinks the node without copying, so the stored iterator still points at it.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->image;
}

void ImageCache::insert(const std::string& key, std::shared_ptr<const Bitmap> image) {
    if (!image) return;
    std::size_t cost = image->cost();
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) removeLocked(it->second);
    // Checked after the old entry went, so an oversized replacement still drops it.
    if (cost > costLimit_) return;
    while (totalCost_ + cost > costLimit_ && !order_.empty()) removeLocked(std::prev(order_.end()));
    order_.push_front(Entry{key, std::move(image), cost});
    index_.emplace(key, order_.begin());
    totalCost_ += cost;
}

void ImageCache::purge() {
    std::lock_guard lock(mutex_);
    index_.clear();
    order_.clear();
    totalCost_ = 0;
}

std::size_t ImageCache::totalCost() const {
    std::lock_guard lock(mutex_);
    return totalCost_;
}

std::size_t ImageCache::count() const {
    std::lock_guard lock(mutex_);
    return order_.size();
}

void ImageCache::removeLocked(Order::iterator it) {
    totalCost_ -= it->cost;
    // The key lives in the list node, so the map entry goes first.
    index_.erase(it->key);
    order_.erase(it);
}

}  // namespace brindlery::platform::image
