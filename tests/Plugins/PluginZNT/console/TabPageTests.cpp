// Page base: captions, the stripped caption bar, the last tab stop, forwarded keys and commands.
#include <gtest/gtest.h>

#include <vector>

#include "GuiDriver.h"
#include "TestSheetDialog.h"

namespace {
class CBarePage : public CTabPage {
public:
    CBarePage(UINT nTemplateId, UINT nCaptionId) : CTabPage(nTemplateId, -1, nCaptionId) {}
};

class PageInSheet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialog.Create(IDD_TEST_SHEET));
        dialog.ShowWindow(SW_SHOW);
    }
    CTestSheetDialog dialog;
};

// Notes the arrow keys that reach the sheet through the modal loop.
class CArrowRecorder : public CTestSheetDialog {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_sheet.m_hWnd) {
            ::InterlockedExchange(&m_lastKey, static_cast<LONG>(pMsg->wParam));
            ::InterlockedExchange(&m_lastParam, static_cast<LONG>(pMsg->lParam));
            return TRUE;
        }
        return CTestSheetDialog::PreTranslateMessage(pMsg);
    }
    volatile LONG m_lastKey = 0;
    volatile LONG m_lastParam = 0;
};
}  // namespace

TEST(CTabPage, CaptionFromTheTemplateInBothLayoutsOrFromTheStrings) {
    struct Case {
        UINT templateId, captionId;
        const char* caption;
    } cases[] = {
        {IDD_PAGE_GENERAL, 0, "General"},
        {IDD_PAGE_CHOICES, 0, "Choices"},
        {IDD_PAGE_DETAILS, 0, ""},
        {IDD_CAPTION_MENU_CLASS, 0, "Classic with menu and class"},
        {IDD_CAPTION_EX_MENU_CLASS, 0, "Extended with menu and class"},
        {IDD_PAGE_GENERAL, IDS_CAPTION_FROM_STRINGS, "Caption from the strings"},
        {999, 0, ""},  // no such template: the caption stays empty
    };
    for (const Case& c : cases) {
        CBarePage page(c.templateId, c.captionId);
        EXPECT_STREQ(c.caption, page.m_strCaption) << c.templateId << "/" << c.captionId;
        EXPECT_EQ(int(c.templateId), page.m_nTemplateId);
        EXPECT_EQ(RUNTIME_CLASS(CTabPage), page.GetRuntimeClass());
    }
    CGeneralPage page;
    EXPECT_STREQ("General", page.m_strCaption);
    EXPECT_EQ(nullptr, page.GetOwnerDialog());
}

TEST_F(PageInSheet, WindowHasNoCaptionBarAndLivesUnderTheSheet) {
    HWND hPage = dialog.m_general.m_hWnd;
    ASSERT_NE(nullptr, hPage);
    DWORD style = dialog.m_general.GetStyle();
    EXPECT_EQ(0u, style & WS_CAPTION);
    EXPECT_EQ(DWORD(WS_GROUP | WS_TABSTOP), style & (WS_GROUP | WS_TABSTOP));
    EXPECT_EQ(0u, dialog.m_general.GetExStyle() & WS_EX_WINDOWEDGE);
    EXPECT_EQ(dialog.m_sheet.m_hWnd, ::GetParent(hPage));
    // A second creation keeps the window.
    EXPECT_TRUE(dialog.m_general.CreatePage());
    EXPECT_EQ(hPage, dialog.m_general.m_hWnd);
}

TEST_F(PageInSheet, CreationTakesTheCaptionHeightOff) {
    CBarePage page(IDD_PAGE_GENERAL, 0);
    ASSERT_TRUE(page.CreateFromTemplate());
    RECT expected = {0, 0, 200, 150};
    ::MapDialogRect(page.m_hWnd, &expected);
    RECT rc;
    page.GetWindowRect(&rc);
    // The frame was sized for a caption bar; the height lost it, the width kept only the
    // frame on both sides, so both have the same margin around the template's client size.
    EXPECT_EQ(rc.right - rc.left - expected.right, rc.bottom - rc.top - expected.bottom);
}

TEST_F(PageInSheet, LastTabStopSkipsDisabledAndHiddenControls) {
    EXPECT_EQ(dialog.m_general.GetDlgItem(IDC_ENABLED), dialog.m_general.GetLastTabStop());
    ::EnableWindow(dialog.m_general.GetDlgItem(IDC_DISABLED_BUTTON), TRUE);
    EXPECT_EQ(dialog.m_general.GetDlgItem(IDC_DISABLED_BUTTON), dialog.m_general.GetLastTabStop());
    CBarePage empty(IDD_CAPTION_EX_MENU_CLASS, 0);
    EXPECT_EQ(nullptr, empty.GetLastTabStop());
}

TEST_F(PageInSheet, OnlyExactlyOkAndCancelReachTheDialog) {
    struct CCommandRecorder : CTestSheetDialog {
        std::vector<WPARAM> commands;
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
            commands.push_back(wParam);
            return CTestSheetDialog::OnCommand(wParam, lParam);
        }
        void OnOK() override {}
        void OnCancel() override {}
    } recorder;
    ASSERT_TRUE(recorder.Create(IDD_TEST_SHEET));
    for (WPARAM wParam : {WPARAM(IDOK), WPARAM(IDCANCEL), WPARAM(3), MAKEWPARAM(IDOK, EN_CHANGE), WPARAM(IDC_RETRIES)})
        recorder.m_general.SendMessage(WM_COMMAND, wParam, 0);
    EXPECT_EQ((std::vector<WPARAM>{IDOK, IDCANCEL}), recorder.commands);
    EXPECT_TRUE(::IsWindow(recorder.m_general.m_hWnd));  // the page's own OK and Cancel do nothing
}

TEST(CTabPage, ControlKeysBecomeArrowsForTheParent) {
    struct Case {
        std::vector<WORD> held;
        WPARAM key, arrow;
    } cases[] = {
        {{VK_CONTROL}, VK_TAB, VK_RIGHT},           {{VK_CONTROL, VK_SHIFT}, VK_TAB, VK_LEFT},
        {{VK_CONTROL}, VK_NEXT, VK_RIGHT},          {{VK_CONTROL, VK_SHIFT}, VK_NEXT, VK_LEFT},
        {{VK_CONTROL}, VK_PRIOR, VK_LEFT},          {{VK_CONTROL, VK_SHIFT}, VK_PRIOR, VK_LEFT},
    };
    CArrowRecorder dialog;
    gui::RunModal(dialog, [&](HWND) {
        HWND hEdit = dialog.m_general.GetDlgItem(IDC_RETRIES);
        LONG lParam = 0x000F0001;
        for (const Case& c : cases) {
            ++lParam;
            // The keys are held while the page looks at a key message of its own.
            for (WORD vk : c.held) gui::KeyDown(vk);
            ASSERT_TRUE(gui::WaitUntil([] { return ::GetAsyncKeyState(VK_CONTROL) < 0; }));
            MSG msg{hEdit, WM_KEYDOWN, c.key, lParam, 0, {}};
            EXPECT_TRUE(dialog.m_general.PreTranslateMessage(&msg));
            for (WORD vk : c.held) gui::KeyUp(vk);
            EXPECT_TRUE(gui::WaitUntil([&] { return dialog.m_lastParam == lParam; })) << c.key;
            EXPECT_EQ(LONG(c.arrow), dialog.m_lastKey) << c.key << " with " << c.held.size() << " keys held";
            ASSERT_TRUE(gui::WaitUntil([] { return ::GetAsyncKeyState(VK_CONTROL) >= 0; }));
        }
    });
}

TEST_F(PageInSheet, TabOnTheLastTabStopHandsTheFocusToTheDialog) {
    dialog.m_sheet.SetActivePage(&dialog.m_general);
    HWND hLast = dialog.m_general.GetLastTabStop();
    ::SetFocus(hLast);
    ASSERT_EQ(hLast, ::GetFocus());
    MSG tab{hLast, WM_KEYDOWN, VK_TAB, 1, 0, {}};
    EXPECT_TRUE(dialog.m_general.PreTranslateMessage(&tab));
    MSG posted;
    ASSERT_TRUE(::PeekMessageA(&posted, dialog.m_hWnd, WM_SETFOCUS, WM_SETFOCUS, PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<WPARAM>(dialog.m_general.m_hWnd), posted.wParam);
    // Elsewhere in the page, Tab is the page's own dialog processing.
    ::SetFocus(dialog.m_general.GetDlgItem(IDC_RETRIES));
    MSG inner{::GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
    dialog.m_general.PreTranslateMessage(&inner);
    EXPECT_FALSE(::PeekMessageA(&posted, dialog.m_hWnd, WM_SETFOCUS, WM_SETFOCUS, PM_REMOVE));
}
