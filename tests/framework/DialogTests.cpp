// Dialogs: templates in both layouts, item lists from the template, the modal loop.
#include <gtest/gtest.h>

#include <vector>

#include "FormDialog.h"
#include "GuiDriver.h"
#include "framework/WinApp.h"

// The title follows the menu and class fields, whose length varies, and sits at another place in
// the extended layout. A wrong step over any of them would give a wrong title.
TEST(CDialogTemplate, TitlesOfBothLayouts) {
    struct Case {
        UINT id;
        bool extended;
        const char* title;
    } cases[] = {{IDD_FORM, true, "Extended Form"}, {IDD_CLASSIC, false, "Classic Form"},
                 {IDD_WITH_MENU_AND_CLASS, false, "Menu and Class"}};  // an ordinal menu and a class name skipped
    for (const Case& c : cases) {
        CDialogTemplate t = CDialogTemplate::Load(AfxGetInstanceHandle(), MAKEINTRESOURCEA(c.id));
        ASSERT_TRUE(t.IsValid()) << c.id;
        EXPECT_EQ(c.extended, t.IsExtended()) << c.id;
        EXPECT_STREQ(c.title, t.GetTitle()) << c.id;
    }
    // No template has this id; the object is then invalid, but its title can still be asked for
    // and is empty.
    CDialogTemplate missing = CDialogTemplate::Load(AfxGetInstanceHandle(), MAKEINTRESOURCEA(999));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_STREQ("", missing.GetTitle());
}

TEST(CDialog, TemplateItemListsAreInTheControlsBeforeTheFirstExchange) {
    CFormDialog dialog;  // its combo member selects entry 1 in the first exchange
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    ASSERT_EQ(2, dialog.m_format.GetCount());
    EXPECT_STREQ("Text", dialog.m_format.GetLBText(0));
    EXPECT_STREQ("HTML", dialog.m_format.GetLBText(1));
    // Entry 1 can be selected only if the list was filled before the exchange set m_nFormat. With
    // an empty combo the selection would have stayed at -1.
    EXPECT_EQ(1, dialog.m_format.GetCurSel());
    HWND hList = dialog.GetDlgItem(IDC_ENTRIES);
    ASSERT_EQ(3, ::SendMessageA(hList, LB_GETCOUNT, 0, 0));
    char text[16] = "";
    ::SendMessageA(hList, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("Three", text);
    // A combo without a list in the template stays empty, so the entries above do not leak into
    // other controls.
    EXPECT_EQ(0, ::SendMessageA(dialog.GetDlgItem(IDC_PLAIN_COMBO), CB_GETCOUNT, 0, 0));
}

TEST(CDialog, MissingTemplateFailsAndAParentlessChildStartsUnderTheDesktop) {
    CDialog missing(999);
    // -1 tells a dialog that could not be created from one that ended with IDOK or IDCANCEL.
    EXPECT_EQ(-1, missing.DoModal());
    CDialog child;
    // A child template gets a parent of its own until someone re-parents it.
    ASSERT_TRUE(child.Create(IDD_CLASSIC));
    EXPECT_TRUE(child.GetStyle() & WS_CHILD);
    EXPECT_EQ(::GetDesktopWindow(), child.GetParent());
    EXPECT_FALSE(child.Create(IDD_CLASSIC));  // one window per object
}

namespace {
// An edit that eats the key X before the dialog sees it.
class CKeyEater : public CEdit {
public:
    // TRUE means the message is dealt with: the loop neither translates nor dispatches it, so no
    // character is typed. wParam is a virtual key code, and for letters that is the capital.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        return pMsg->message == WM_KEYDOWN && pMsg->wParam == 'X';
    }
};

// Notes the key presses that get as far as the dialog and passes them on, so the usual handling of
// Enter still works.
class CLoopDialog : public CFormDialog {
public:
    std::vector<WPARAM> m_keysSeen;
    CKeyEater m_edit;

    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN) m_keysSeen.push_back(pMsg->wParam);
        return CFormDialog::PreTranslateMessage(pMsg);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // Binds the edit to m_edit, without which the loop would not find CKeyEater for this
        // window. The base class then exchanges text with the same control by its id.
        DDX_Control(pDX, IDC_NAME, m_edit);
        CFormDialog::DoDataExchange(pDX);
    }
};
}  // namespace

TEST(CDialog, ModalLoopLetsTheTargetAndItsParentsLookFirst) {
    CLoopDialog dialog;
    // Starts empty, so that a text length of 1 below can only mean the typed y.
    dialog.m_strName = "";
    INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
        HWND hEdit = ::GetDlgItem(hDialog, IDC_NAME);
        gui::FocusControl(hEdit);
        ::PostMessageA(hEdit, WM_KEYDOWN, 'X', 0);
        ::PostMessageA(hEdit, WM_KEYDOWN, 'Y', 0);
        ::PostMessageA(hEdit, WM_KEYUP, 'Y', 0);
        // Waits until the character is in the edit; an Enter posted earlier could close the dialog
        // and save the name without it.
        EXPECT_TRUE(gui::WaitUntil([&] { return ::GetWindowTextLengthA(hEdit) == 1; }));
        // Enter reaches the dialog's own processing: IDOK, which saves the members.
        ::PostMessageA(hEdit, WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(IDOK, result);
    // Without Shift the Y key types a small y.
    EXPECT_STREQ("y", dialog.m_strName);
    // X is missing because the edit, as the message's target, was asked first and ate it; Y and
    // Enter went on to the dialog.
    EXPECT_EQ((std::vector<WPARAM>{'Y', VK_RETURN}), dialog.m_keysSeen);
}

TEST(CDialog, CloseEndsTheModalLoopWithCancel) {
    CFormDialog dialog;
    dialog.m_strName = "kept";
    INT_PTR result = gui::RunModal(dialog, [&](HWND hDialog) {
        ::SetDlgItemTextA(hDialog, IDC_NAME, "changed");
        ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(IDCANCEL, result);
    // Cancel ends the dialog without a save exchange, so the text typed into the control never
    // reaches the member.
    EXPECT_STREQ("kept", dialog.m_strName);
}

// The modal dialog's parent is a child window, which cannot own another window. Its top-level
// window, host, must become the owner and be disabled instead.
TEST(CDialog, ModalDialogOfAChildWindowDisablesItsTopLevelWindowMeanwhile) {
    CFormDialog host;
    ASSERT_TRUE(host.Create(IDD_FORM));
    CDialog page;
    ASSERT_TRUE(page.Create(IDD_CLASSIC, &host));
    CDialog modal(IDD_FORM, &page);
    // Both flags start as the opposite of what is expected, so the test fails if the callback
    // never runs.
    bool hostEnabled = true;
    bool pageEnabled = false;
    HWND hOwner = nullptr;
    EXPECT_EQ(IDCANCEL, gui::RunModal(modal, [&](HWND hModal) {
                  // Has to be asked while the modal dialog is open, since host is enabled again by
                  // the time RunModal returns.
                  hostEnabled = ::IsWindowEnabled(host.m_hWnd) != FALSE;
                  pageEnabled = ::IsWindowEnabled(page.m_hWnd) != FALSE;
                  hOwner = ::GetWindow(hModal, GW_OWNER);
                  ::PostMessageA(hModal, WM_CLOSE, 0, 0);
              }));
    EXPECT_FALSE(hostEnabled) << "the page's dialog is what a user could click meanwhile";
    // Disabling host leaves the child's own enabled state as it was, although its input is blocked
    // along with its parent's.
    EXPECT_TRUE(pageEnabled);
    EXPECT_EQ(host.m_hWnd, hOwner);
    EXPECT_TRUE(::IsWindowEnabled(host.m_hWnd)) << "enabled again after the modal dialog";
}
