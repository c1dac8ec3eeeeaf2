#include "framework/Menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/GuiDriver.h"

namespace {

int g_commandsSent = 0;

LRESULT CALLBACK OwnerProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_COMMAND) ++g_commandsSent;
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

class CMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::HasDisplay()) GTEST_SKIP() << "no display";
        WNDCLASSA cls{};
        cls.lpfnWndProc = OwnerProc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "MenuOwnerTest";
        RegisterClassA(&cls);
        m_hOwner = CreateWindowExA(0, "MenuOwnerTest", "menu owner", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                                   nullptr, cls.hInstance, nullptr);
        ASSERT_TRUE(m_hOwner);
    }
    void TearDown() override {
        if (m_hOwner) DestroyWindow(m_hOwner);
    }
    HWND m_hOwner = nullptr;
};

void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

TEST_F(CMenuTest, TrackingReturnsTheChosenCommandWithoutSendingIt) {
    struct Case {
        std::vector<WPARAM> keys;
        int command;
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, 1977},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 1979},
        {{VK_DOWN, VK_ESCAPE}, 0},  // dismissed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1977, "Add all users"));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1978, "Add all groups"));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING, 1979, "Add everyone"));
        g_commandsSent = 0;
        auto track = [&] {
            return INT_PTR(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, 120, 140, m_hOwner));
        };
        int chosen = static_cast<int>(gui::RunSystemModal(track, "#32768", [&](HWND hMenuWnd) {
            for (WPARAM key : c.keys) PostMessageA(hMenuWnd, WM_KEYDOWN, key, 0);
        }));
        PumpPending();
        EXPECT_EQ(c.command, chosen);
        EXPECT_EQ(0, g_commandsSent);
    }
}

// Needs no display.
TEST(CMenu, OwnerDestroysItsMenuAndHandsItOverOnMove) {
    HMENU hMenu;
    {
        CMenu first;
        ASSERT_TRUE(first.CreatePopupMenu());
        hMenu = first.Get();
        CMenu second(std::move(first));
        EXPECT_EQ(nullptr, first.Get());
        EXPECT_EQ(hMenu, second.Get());
        EXPECT_TRUE(IsMenu(hMenu));
    }
    EXPECT_FALSE(IsMenu(hMenu));

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    HMENU hReleased = menu.Release();
    EXPECT_FALSE(menu.DestroyMenu());  // nothing held
    EXPECT_TRUE(IsMenu(hReleased));
    DestroyMenu(hReleased);
}
