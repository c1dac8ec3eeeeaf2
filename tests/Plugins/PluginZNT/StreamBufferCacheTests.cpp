// The cache of released stream buffers: which buffer a stream gets, and the limits.
#include <gtest/gtest.h>

#include <cstdlib>

#include <windows.h>

#include "Plugins/PluginZNT/StreamBufferCache.h"
#include "WaitUntil.h"

namespace {

BYTE* Block(DWORD cb) { return static_cast<BYTE*>(std::malloc(cb)); }

constexpr DWORD kNeverIdle = 3600 * 1000;

}  // namespace

TEST(StreamBufferCache, TakeGivesTheSmallestBufferThatFits) {
    CStreamBufferCache cache(8, 1 << 20, kNeverIdle);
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
    CStreamBufferCache cache(2, 1000, kNeverIdle);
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

// An idle host holds no buffers: each is freed once it has waited the idle time unused, and
// one given back later waits its own time.
TEST(StreamBufferCache, BuffersUnusedForTheIdleTimeAreFreed) {
    constexpr DWORD kIdleMs = 300;
    CStreamBufferCache cache(8, 1 << 20, kIdleMs);
    cache.Give(Block(100), 100);
    cache.Give(Block(200), 200);
    const ULONGLONG ullGiven = ::GetTickCount64();
    ASSERT_EQ(2u, cache.HeldBuffers());
    EXPECT_TRUE(WaitUntil([&] { return cache.HeldBuffers() == 0; }, 10 * kIdleMs));
    EXPECT_GE(::GetTickCount64() - ullGiven, kIdleMs - 20) << "freed before the idle time";
    EXPECT_EQ(0u, cache.HeldBytes());

    // Taken and given back: a later stream's buffer, with the idle time counted again.
    cache.Give(Block(300), 300);
    DWORD cb = 0;
    BYTE* p = cache.Take(300, &cb);
    ASSERT_NE(nullptr, p);
    cache.Give(p, cb);
    EXPECT_TRUE(WaitUntil([&] { return cache.HeldBuffers() == 0; }, 10 * kIdleMs));
    cache.Give(Block(400), 400);
    cache.Empty();  // with a check pending
    EXPECT_EQ(0u, cache.HeldBuffers());
}

TEST(StreamBufferCache, CapacityDoublesWhileSmallThenGrowsByAQuarter) {
    const struct {
        DWORD cbCapacity, cbNeeded, cbGrown;
    } steps[] = {
        {0, 65536, 65536},
        {65536, 65537, 131072},
        {4u << 20, (4u << 20) + 1, 8u << 20},
        {8u << 20, (8u << 20) + 1, 16u << 20},
        {16u << 20, (16u << 20) + 1, 20u << 20},
        {20u << 20, (20u << 20) + 1, 25u << 20},
        {16u << 20, 30u << 20, 30u << 20},  // a large append gets what it needs
        {0xF0000000u, 0xF0000001u, 0xF0000001u},  // no room for the quarter
    };
    for (const auto& step : steps)
        EXPECT_EQ(step.cbGrown, StreamCapacity(step.cbCapacity, step.cbNeeded)) << step.cbCapacity << " " << step.cbNeeded;
    // Appends stay amortised: a 17 MB stream in 64 KB pieces grows its buffer a few times.
    DWORD cbCapacity = 0, nGrowths = 0;
    for (DWORD cb = 65536; cb <= 17u << 20; cb += 65536)
        if (cb > cbCapacity) cbCapacity = StreamCapacity(cbCapacity, cb), ++nGrowths;
    EXPECT_LE(nGrowths, 12u);
    EXPECT_LT(cbCapacity, 21u << 20) << "the overshoot of a large stream";
}
