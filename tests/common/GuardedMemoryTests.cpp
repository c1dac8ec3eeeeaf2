/*
 * Checks that GuardedCopy and GuardedCopyString report a memory fault by returning false and that
 * the thread and later copies carry on normally. A pair of adjacent pages, the second with a
 * chosen protection, supplies addresses that fault at once or only part-way through a copy.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/GuardedMemory.h"
#include "tests/common/NoAccessPage.h"

namespace {

TEST(GuardedMemory, ReadableMemoryIsCopied) {
    char target[6] = "xxxxx";
    // Exactly three bytes are copied and no terminator is added, so the rest of the target shows
    // through.
    EXPECT_TRUE(GuardedCopy(target, "abc", 3));
    EXPECT_STREQ("abcxx", target);
    EXPECT_TRUE(GuardedCopy(nullptr, nullptr, 0));
    std::string text = "old";
    EXPECT_TRUE(GuardedCopyString(text, "new text"));
    EXPECT_EQ("new text", text);
    // A null source counts as an empty text and not as a fault.
    EXPECT_TRUE(GuardedCopyString(text, nullptr));
    EXPECT_EQ("", text);
}

TEST(GuardedMemory, FaultsEndTheCopyAndTheNextCopyWorks) {
    CPagePair pages(PAGE_NOACCESS);
    BYTE target[64] = {};
    std::string text = "kept";
    // Repeated because handling one fault must not use up the protection for the next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(GuardedCopy(target, pages.Second(), 16));
        // A copy that starts readable and runs into the page.
        EXPECT_FALSE(GuardedCopy(target, pages.BeforeBorder(8), 16));
        EXPECT_FALSE(GuardedCopy(pages.Second(), target, 1));  // writing faults too
        EXPECT_FALSE(GuardedCopyString(text, reinterpret_cast<const char*>(pages.Second())));
        std::memset(pages.BeforeBorder(4), 'a', 4);  // a text without its terminator before the page
        EXPECT_FALSE(GuardedCopyString(text, reinterpret_cast<const char*>(pages.BeforeBorder(4))));
        // A failed string copy leaves the target as it was, even when some characters could be
        // read.
        EXPECT_EQ("kept", text);
        EXPECT_TRUE(GuardedCopy(target, pages.First(), 16));
    }
}

TEST(GuardedMemory, ReadOnlyPagesCanBeReadButNotWritten) {
    CPagePair pages(PAGE_READONLY);
    BYTE target[16] = {1};
    EXPECT_TRUE(GuardedCopy(target, pages.Second(), sizeof target));
    // The target began with 1, so the 0 shows that the page was really read.
    EXPECT_EQ(0, target[0]);
    EXPECT_FALSE(GuardedCopy(pages.Second(), "x", 1));
}

// The guard leaves the thread's exception handling as it found it: C++ exceptions and
// faults on other threads are not disturbed.
TEST(GuardedMemory, ExceptionsAfterAGuardStillWork) {
    CPagePair pages(PAGE_NOACCESS);
    BYTE target[4];
    EXPECT_FALSE(GuardedCopy(target, pages.Second(), 4));
    EXPECT_THROW(throw std::runtime_error("after the guard"), std::runtime_error);
    bool results[4] = {true, true, true, true};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&, i] {
            BYTE local[4];
            // Each thread writes only its own slot. After a first wrong result the && skips the
            // remaining copies.
            for (int k = 0; k < 200; ++k) results[i] = results[i] && !GuardedCopy(local, pages.Second(), 4);
        });
    // The threads use pages and results by reference, so they must end before the results are read
    // and the pages go away.
    for (std::thread& t : threads) t.join();
    for (bool r : results) EXPECT_TRUE(r);
}

}  // namespace
