// The test sheet dialog run modally and driven from a second thread: page switching with
// a refusal, Ctrl+Tab cycling with real keys, Tab out of a page, Enter and Escape in a page.
#include <gtest/gtest.h>

#include "GuiDriver.h"
#include "TestSheetDialog.h"
#include "framework/WinApp.h"

namespace {
// What the driver reads from the dialog's thread.
struct View {
    explicit View(CTestSheetDialog& d) : dialog(d) {}
    int Active() const { return static_cast<int>(dialog.m_sheet.GetActiveIndex()); }
    HWND Tree() const { return dialog.m_sheet.m_tree.m_hWnd; }
    HTREEITEM Item(CTabPage* pPage) const { return dialog.m_sheet.FindPageItem(pPage); }
    HTREEITEM Selected() const {
        return reinterpret_cast<HTREEITEM>(::SendMessageA(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
    CTestSheetDialog& dialog;
};
}  // namespace

TEST(SheetDialog, SwitchingPagesAndARefusalThatKeepsThePage) {
    CTestSheetDialog dialog;
    View view(dialog);
    gui::RunModal(dialog, [&](HWND) {
        ::PostMessageA(view.Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view.Item(&dialog.m_choices)));
        EXPECT_TRUE(gui::WaitUntil([&] { return view.Active() == 1; }));
        ::PostMessageA(view.Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view.Item(&dialog.m_general)));
        EXPECT_TRUE(gui::WaitUntil([&] { return view.Active() == 0; }));

        HWND hRetries = dialog.m_general.GetDlgItem(IDC_RETRIES);
        ::SendMessageA(hRetries, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("lots"));
        ::PostMessageA(view.Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view.Item(&dialog.m_details)));
        HWND hBox = gui::WaitForMessageBox("Error");
        ASSERT_NE(nullptr, hBox);
        EXPECT_STREQ("Please enter an integer.", gui::MessageBoxText(hBox));
        gui::CloseMessageBox(hBox);
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hRetries) == hRetries; }));
        EXPECT_EQ(0, view.Active());
        EXPECT_TRUE(::IsWindowVisible(dialog.m_general.m_hWnd));
        EXPECT_FALSE(::IsWindowVisible(dialog.m_details.m_hWnd));
        EXPECT_EQ(view.Item(&dialog.m_details), view.Selected());  // the tree keeps the clicked item
    });
    EXPECT_EQ(3, dialog.m_general.m_nRetries);
}

TEST(SheetDialog, CtrlTabAndCtrlShiftTabWrapAround) {
    CTestSheetDialog dialog;
    View view(dialog);
    gui::RunModal(dialog, [&](HWND hDialog) {
        gui::FocusControl(::GetDlgItem(hDialog, IDOK));
        struct Step {
            bool shift;
            int expected;
        } steps[] = {{false, 1}, {false, 2}, {false, 0}, {true, 2}, {true, 1}, {true, 0}};
        for (const Step& s : steps) {
            bool reached = s.shift ? gui::PressKeys({VK_CONTROL, VK_SHIFT}, VK_TAB, [&] { return view.Active() == s.expected; })
                                   : gui::PressKeys({VK_CONTROL}, VK_TAB, [&] { return view.Active() == s.expected; });
            EXPECT_TRUE(reached) << (s.shift ? "Ctrl+Shift+Tab to " : "Ctrl+Tab to ") << s.expected;
        }
        // In the navigator as well.
        gui::FocusControl(view.Tree());
        EXPECT_TRUE(gui::PressKeys({VK_CONTROL}, VK_TAB, [&] { return view.Active() == 1; }));
    });
}

TEST(SheetDialog, TabEntersThePageAndLeavesItFromItsLastTabStop) {
    CTestSheetDialog dialog;
    gui::RunModal(dialog, [&](HWND hDialog) {
        HWND hCancel = ::GetDlgItem(hDialog, IDCANCEL);
        gui::FocusControl(hCancel);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hDialog) == hCancel; }));
        HWND hPage = dialog.m_general.m_hWnd;
        gui::PressKeys({}, VK_TAB, [] { return false; }, 200);
        EXPECT_TRUE(gui::WaitUntil([&] { return ::GetParent(gui::FocusOf(hDialog)) == hPage; }));

        HWND hLast = dialog.m_general.GetDlgItem(IDC_ENABLED);
        gui::FocusControl(hLast);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hDialog) == hLast; }));
        gui::PressKeys({}, VK_TAB, [] { return false; }, 200);
        EXPECT_TRUE(gui::WaitUntil([&] {
            HWND hFocus = gui::FocusOf(hDialog);
            return hFocus && ::GetParent(hFocus) == hDialog;
        })) << "focus stayed on " << gui::FocusOf(hDialog);
    });
}

TEST(SheetDialog, EnterAndEscapeInsideAPageReachTheDialog) {
    struct Case {
        WORD key;
        INT_PTR result;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        CTestSheetDialog dialog;
        INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
            HWND hServer = dialog.m_general.GetDlgItem(IDC_SERVER);
            gui::FocusControl(hServer);
            ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hDialog) == hServer; }));
            ::SendMessageA(hServer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
            gui::PressKeys({}, c.key, [&] { return dialog.m_hWnd == nullptr; });
        });
        EXPECT_EQ(c.result, result) << c.key;
        // OK saved the dialog's members (the sheet's pages are saved by their owner).
        EXPECT_STREQ("proxy.example", dialog.m_general.m_strServer);
    }
}

TEST(SheetDialog, F1AsksTheApplicationForTheActivePagesHelp) {
    struct CHelpRecorder : CWinApp {
        void WinHelp(DWORD_PTR dwData, UINT nCmd) override {
            if (nCmd == HELP_CONTEXT) ::InterlockedExchange(&m_nContext, static_cast<LONG>(dwData));
        }
        volatile LONG m_nContext = 0;
    } app;
    CTestSheetDialog dialog;
    View view(dialog);
    gui::RunModal(dialog, [&](HWND) {
        ::PostMessageA(view.Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view.Item(&dialog.m_choices)));
        ASSERT_TRUE(gui::WaitUntil([&] { return view.Active() == 1; }));
        HWND hFormat = dialog.m_choices.GetDlgItem(IDC_FORMAT);
        gui::FocusControl(hFormat);
        EXPECT_TRUE(gui::PressKeys({}, VK_F1, [&] { return app.m_nContext == 0x20000 + IDD_PAGE_CHOICES; }));
    });
}
