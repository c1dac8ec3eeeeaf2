// The cache of released stream buffers: which buffer a stream gets, and the limits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Plugins/PluginZNT/StreamBufferCache.h"

namespace {

BYTE* Block(DWORD cb) { return static_cast<BYTE*>(std::malloc(cb)); }

}  // namespace

TEST(StreamBufferCache, TakeGivesTheSmallestBufferThatFits) {
    CStreamBufferCache cache(8, 1 << 20);
    BYTE* p100 = Block(100);
    BYTE* p200 = Block(200);
    cache.Give(Block(300), 300);
    cache.Give(p100, 100);
    cache.Give(p200, 200);
    cache.Give(nullptr, 50);  // nothing to keep

    DWORD cb = 0;
    EXPECT_EQ(nullptr, cache.Take(301, &cb));
    EXPECT_EQ(0u, cb);
    EXPECT_EQ(p200, cache.Take(150, &cb));
    EXPECT_EQ(200u, cb);
    EXPECT_EQ(p100, cache.Take(1, &cb));
    EXPECT_EQ(100u, cb);
    EXPECT_EQ(1u, cache.HeldBuffers());  // a taken buffer is no longer the cache's
    EXPECT_EQ(300u, cache.HeldBytes());
    std::free(p100);
    std::free(p200);
}

TEST(StreamBufferCache, LimitsKeepTheLargestBuffersAndEmptyFreesAll) {
    CStreamBufferCache cache(2, 1000);
    const struct {
        DWORD cbGiven;
        size_t nHeld;
        size_t cbHeld;
    } steps[] = {
        {400, 1, 400},
        {500, 2, 900},
        {600, 1, 600},   // both smaller ones make room
        {2000, 1, 600},  // beyond the byte limit: freed at once
        {100, 2, 700},
        {300, 2, 900},   // the count is full: the smaller 100 makes room
        {50, 2, 900},    // smaller than all: not kept
    };
    for (const auto& step : steps) {
        cache.Give(Block(step.cbGiven), step.cbGiven);
        EXPECT_EQ(step.nHeld, cache.HeldBuffers()) << "after " << step.cbGiven;
        EXPECT_EQ(step.cbHeld, cache.HeldBytes()) << "after " << step.cbGiven;
    }
    cache.Empty();
    EXPECT_EQ(0u, cache.HeldBuffers());
    EXPECT_EQ(0u, cache.HeldBytes());
    DWORD cb = 0;
    EXPECT_EQ(nullptr, cache.Take(1, &cb));
}
