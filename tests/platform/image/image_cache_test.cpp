/*
 * Exercises the cache's cost accounting, in which an image costs its pixel bytes, so 10×10 counts
 * 400. Passing the limit evicts by age of last use, and find counts as a use. The last test shares
 * one cache between four threads, then checks that total and entry count still agree.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/image/image_cache.hpp"

namespace brindlery::platform::image {
namespace {

std::shared_ptr<const Bitmap> sized(int width, int height) {
    return std::make_shared<const Bitmap>(makeBitmap(width, height));
}

TEST(ImageCache, EvictsLeastRecentlyUsedByCost) {
    ImageCache cache(1000);
    cache.insert("a-96", sized(10, 10));  // 400
    cache.insert("b-96", sized(10, 10));  // 400
    ASSERT_NE(cache.find("a-96"), nullptr);  // a is now the most recent
    cache.insert("c-96", sized(5, 10));   // 200: exactly the limit
    EXPECT_EQ(cache.totalCost(), 1000u);
    EXPECT_EQ(cache.count(), 3u);
    // 400 + 400 + 200 + 100 = 1100 passes the limit, and dropping b leaves 700.
    cache.insert("d-96", sized(5, 5));    // 100 more: b, the least recent, goes
    EXPECT_EQ(cache.find("b-96"), nullptr);
    EXPECT_NE(cache.find("a-96"), nullptr);
    EXPECT_NE(cache.find("c-96"), nullptr);
    EXPECT_EQ(cache.totalCost(), 700u);
}

TEST(ImageCache, ReplacesRefusesOversizeAndPurges) {
    ImageCache cache(1000);
    auto first = sized(10, 10);
    cache.insert("k", first);
    cache.insert("k", sized(5, 5));
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.totalCost(), 100u);
    // The one remaining owner is the local pointer.
    EXPECT_EQ(first.use_count(), 1);  // the replaced entry is released
    // Evicting k could not make room for this image, so k must survive the refusal.
    cache.insert("big", sized(20, 20));  // 1600 alone passes the limit
    EXPECT_EQ(cache.find("big"), nullptr);
    EXPECT_NE(cache.find("k"), nullptr);
    cache.purge();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
    EXPECT_EQ(cache.find("k"), nullptr);
}

TEST(ImageCache, ConcurrentUseKeepsTheBudget) {
    ImageCache cache(40'000);
    auto image = sized(10, 10);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // 150 keys at 400 each would cost 60,000, while the budget holds 100 entries, so
                // eviction can run alongside the purges.
                std::string key = std::to_string((i * 7 + t) % 150);
                // find and insert are separate calls: two threads can miss the same key and both
                // insert it, and its cost must still count once.
                if (!cache.find(key)) cache.insert(key, image);
                if (i % 500 == 0) cache.purge();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_LE(cache.totalCost(), 40'000u);
    EXPECT_EQ(cache.totalCost(), cache.count() * 400);
}

}  // namespace
}  // namespace brindlery::platform::image
