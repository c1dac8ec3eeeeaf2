// Data exchange: radio groups in tab order, numbers and their parse-error report,
// length limits, check boxes, combo indexes and control binding.
#include <gtest/gtest.h>

#include "FormDialog.h"
#include "GuiDriver.h"

namespace {
// Each test starts with a created form whose controls already show the members' default values,
// because creation runs the first exchange. A failed ASSERT in SetUp keeps the test body from
// running.
class DataExchange : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.Create(IDD_FORM)); }

    HWND Item(int id) const { return dialog.GetDlgItem(id); }
    // BM_SETCHECK changes this one button and does not clear the others of a radio group, so
    // callers have to set every button themselves.
    void Check(int id, bool on) const { ::SendMessageA(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
    bool IsChecked(int id) const { return ::SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    // Saves the members, answering the message box that may open.
    bool SaveAnsweringMessageBox(CString* pBoxText) {
        *pBoxText = "";
        // The text was emptied first, so it is still "" afterwards when the save succeeds and no
        // box opens. The result is that of UpdateData.
        return gui::CallAnsweringMessageBox("Error", [&] { return dialog.UpdateData(TRUE) != FALSE; }, pBoxText);
    }

    CFormDialog dialog;
};
}  // namespace

TEST_F(DataExchange, RadioGroupFollowsTabOrderNotIds) {
    // The group's ids are 1152, 1097, 1096: index 2 is the third in tab order.
    EXPECT_FALSE(IsChecked(IDC_TYPE_CONTENT));
    EXPECT_FALSE(IsChecked(IDC_TYPE_SITE));
    // m_nType starts at 2, and the exchange made during creation turned that into a check on the
    // third button.
    EXPECT_TRUE(IsChecked(IDC_TYPE_FILE));
    struct Case {
        int checked;  // the control checked before saving; 0 for none
        int index;
    } cases[] = {{IDC_TYPE_CONTENT, 0}, {IDC_TYPE_SITE, 1}, {IDC_TYPE_FILE, 2}, {0, -1}, {IDC_OTHER_RADIO, -1}};
    for (const Case& c : cases) {
        // Sets all four buttons each time, which also removes the check left by the previous case.
        for (int id : {IDC_TYPE_CONTENT, IDC_TYPE_SITE, IDC_TYPE_FILE, IDC_OTHER_RADIO}) Check(id, id == c.checked);
        ASSERT_TRUE(dialog.UpdateData(TRUE));
        EXPECT_EQ(c.index, dialog.m_nType) << c.checked;
    }
}

// Spaces around the number and a leading sign are accepted, a space after the sign is not.
// 2147483647 is the largest int, so 2147483648 must be refused instead of wrapping around.
TEST_F(DataExchange, NumbersParseWithinTheirRange) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{" 17 ", true, 17}, {"-5", true, -5}, {"+8", true, 8}, {"2147483647", true, 2147483647},
                 {"2147483648", false, 0}, {"12a", false, 0}, {"", false, 0}, {"- 3", false, 0}};
    for (const Case& c : cases) {
        // No case contains 99, so finding it afterwards proves that a refused text left the member
        // alone.
        dialog.m_nNumber = 99;
        ::SetWindowTextA(Item(IDC_NUMBER), c.text);
        CString boxText;
        EXPECT_EQ(c.ok, SaveAnsweringMessageBox(&boxText) != FALSE) << c.text;
        EXPECT_EQ(c.ok ? c.value : 99, dialog.m_nNumber) << c.text;
        EXPECT_STREQ(c.ok ? "" : "Please enter an integer.", boxText) << c.text;
    }
}

TEST_F(DataExchange, UnsignedNumbersRefuseASign) {
    // A form of its own on the same template, exchanging a single UINT, so that the unsigned
    // overload of DDX_Text is chosen.
    struct CUnsignedForm : CDialog {
        CUnsignedForm() : CDialog(IDD_FORM) {}
        UINT m_nPort = 80;
        void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_NUMBER, m_nPort); }
    } form;
    ASSERT_TRUE(form.Create(IDD_FORM));
    char text[16] = "";
    ::GetDlgItemTextA(form.m_hWnd, IDC_NUMBER, text, sizeof text);
    // Creation has already moved the member's 80 into the edit.
    EXPECT_STREQ("80", text);
    struct Case {
        const char* text;
        bool ok;
        // For a refused text this is 80, the value the member had before the save.
        UINT value;
    } cases[] = {{"4294967295", true, 4294967295u}, {"4294967296", false, 80}, {"-1", false, 80}, {"8080", true, 8080}};
    for (const Case& c : cases) {
        // Needed for each case, since an accepted text replaces the member: after the first one it
        // holds 4294967295.
        form.m_nPort = 80;
        ::SetDlgItemTextA(form.m_hWnd, IDC_NUMBER, c.text);
        CString boxText;
        bool saved = gui::CallAnsweringMessageBox("Error", [&] { return form.UpdateData(TRUE) != FALSE; }, &boxText);
        EXPECT_EQ(c.ok, saved) << c.text;
        EXPECT_EQ(c.value, form.m_nPort) << c.text;
        EXPECT_STREQ(c.ok ? "" : "Please enter a positive integer.", boxText) << c.text;
    }
}

TEST_F(DataExchange, ParseErrorFocusesTheControlAndStopsTheExchange) {
    dialog.ShowWindow(SW_SHOW);
    ::SetWindowTextA(Item(IDC_NUMBER), "abc");
    ::SetWindowTextA(Item(IDC_NAME), "new name");
    CString boxText;
    EXPECT_FALSE(SaveAnsweringMessageBox(&boxText));
    EXPECT_STREQ("Please enter an integer.", boxText);
    EXPECT_EQ(Item(IDC_NUMBER), ::GetFocus());
    // The whole text is selected, positions 0 to 3 for "abc", so that typing replaces the wrong
    // entry.
    DWORD start = 0, end = 0;
    ::SendMessageA(Item(IDC_NUMBER), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(3u, end);
    EXPECT_EQ(42, dialog.m_nNumber);
    EXPECT_STREQ("name", dialog.m_strName);  // exchanged after the number: not reached
}

TEST_F(DataExchange, MaxCharsLimitsTheEditAndRefusesLongerText) {
    dialog.m_nMaxName = 4;
    // The form was created while m_nMaxName was 0 and DDV_MaxChars was skipped. This second load
    // exchange is what puts the limit on the edit.
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(4, ::SendMessageA(Item(IDC_NAME), EM_GETLIMITTEXT, 0, 0));
    ::SetWindowTextA(Item(IDC_NAME), "four");
    CString boxText;
    EXPECT_TRUE(SaveAnsweringMessageBox(&boxText));
    // Four characters are exactly the limit and still pass; the five of "fives" below do not.
    EXPECT_STREQ("four", dialog.m_strName);
    ::SendMessageA(Item(IDC_NAME), EM_LIMITTEXT, 0, 0);
    ::SetWindowTextA(Item(IDC_NAME), "fives");
    // The check looks at the member, not at the control, so it depends on DDX_Text having filled
    // m_strName just before it in DoDataExchange.
    EXPECT_FALSE(SaveAnsweringMessageBox(&boxText));
    EXPECT_STREQ("Please enter no more than 4 characters.", boxText);
}

TEST_F(DataExchange, CheckComboIndexAndBoundControlRoundTrip) {
    EXPECT_TRUE(IsChecked(IDC_CHECK));
    // The permanent map gives back the member's own address, so the control is bound to m_format
    // and not to a temporary wrapper.
    EXPECT_EQ(&dialog.m_format, CWnd::FromHandlePermanent(Item(IDC_FORMAT)));
    Check(IDC_CHECK, false);
    dialog.m_format.SetCurSel(0);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(0, dialog.m_nCheck);
    EXPECT_EQ(0, dialog.m_nFormat);
    // -1 clears the selection, and the same -1 is what an empty selection saves into the member.
    dialog.m_format.SetCurSel(-1);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(-1, dialog.m_nFormat);
    EXPECT_EQ(&dialog.m_format, CWnd::FromHandlePermanent(Item(IDC_FORMAT)));  // bound once
}
