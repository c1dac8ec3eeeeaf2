// The handle owner template: closing, handing over and taking over the held handle.
#include "framework/UniqueHandle.h"

#include <gtest/gtest.h>

#include <utility>

namespace {
bool IsOpen(HANDLE h) {
    DWORD flags = 0;
    return ::GetHandleInformation(h, &flags) != FALSE;
}
}  // namespace

TEST(CUniqueResource, ClosesOnceAndHandsOverOnMove) {
    HANDLE hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, hEvent);
    {
        CUniqueHandle first(hEvent);
        CUniqueHandle second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(hEvent, second.Get());
        CUniqueHandle third;
        third = std::move(second);
        EXPECT_EQ(hEvent, third.Get());
        EXPECT_TRUE(IsOpen(hEvent));
    }
    EXPECT_FALSE(IsOpen(hEvent));
}

TEST(CUniqueResource, ResetToTheHeldHandleKeepsItOpen) {
    CUniqueHandle event(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE hEvent = event.Get();
    event.Reset(hEvent);
    EXPECT_TRUE(IsOpen(hEvent));
    HANDLE hReleased = event.Release();
    EXPECT_FALSE(event);
    EXPECT_TRUE(IsOpen(hReleased));
    ::CloseHandle(hReleased);
}

TEST(CUniqueResource, AFileOwnerTakesInvalidHandleValueAsEmpty) {
    CUniqueFile file(::CreateFileA("Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(INVALID_HANDLE_VALUE, file.Get());
    EXPECT_FALSE(file);
}
