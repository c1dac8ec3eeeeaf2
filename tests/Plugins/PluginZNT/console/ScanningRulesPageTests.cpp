// The Scanning rules page and its "Edit Override" dialog, driven by control ids in the
// configuration dialog; OK applies the rows to the application object's override list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigDialog.h"
#include "ConfigTestSupport.h"
#include "GuiDriver.h"
#include "sdk/host/HostCodes.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"

namespace {
using gui::IsEnabled;
using console::EndEditDialog;
using console::Override;
using console::WaitForEditDialog;

using Row = std::vector<std::string>;  // type, comparison, text, check

// The rows as the user sees them, with type and comparison by name. Stored gives the same four
// fields as the numbers kept in the configuration, so a test can check both sides of the
// translation.
std::vector<Row> Rows(const CListCtrl& list) {
    std::vector<Row> rows;
    std::vector<int> checks = gui::Checks(list);
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows.push_back({list.GetItemText(i, 0).GetString(), list.GetItemText(i, 1).GetString(),
                        list.GetItemText(i, 2).GetString(), checks[i] ? "checked" : "unchecked"});
    return rows;
}

std::vector<Row> Stored() {
    std::vector<Row> rows;
    for (const COverride& o : theApp.m_config.m_overrides)
        rows.push_back({std::to_string(o.m_nType), std::to_string(o.m_nComparison), o.m_strLocation,
                        std::to_string(o.m_bEnabled)});
    return rows;
}

class ScanningRulesPage : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        BecomeConsole(true);
    }
    // Runs the script while the dialog is open on this page and returns the dialog's result, so
    // what OK stored is checked after Run. An ASSERT that fails inside a script leaves only the
    // script, not the test around it.
    static DWORD Run(const std::function<void(HWND, HWND, const CListCtrl&)>& script) {
        return console::ShowListPage("Scanning rules", IDC_RULES_LIST, script);
    }
};
}  // namespace

TEST_F(ScanningRulesPage, ShowsTheStoredListAndOkStoresItBackWithTheChecksOfTheRows) {
    const std::string longText(1500, 'x');
    // The arguments are text, type, comparison and check. Types 0, 1 and 2 are shown as "File
    // name", "Site name" and "Content-Type", and comparisons 0 to 3 as "Starts with", "Contains",
    // "Ends with" and "Equals". The last two entries hold codes outside these ranges.
    theApp.m_config.m_overrides = {
        Override("example.com", 1, 2, 1), Override("text/html", 2, 3, 0), Override(".exe", 0, 0, 1),
        Override("", 0, 1, 1), Override("odd", 7, 9, 1), Override(longText, 0x10001, 0x20000, 1),
    };
    DWORD result = Run([&](HWND hDialog, HWND hPage, const CListCtrl& list) {
        RECT rc{};
        list.GetWindowRect(&rc);
        // The text column gets what the other two columns (95 + 75 = 170), a vertical scroll bar
        // and 4 more pixels leave over. A list 500 pixels wide with a bar of 17 gives 500 - 17 -
        // 174 = 309.
        const int textWidth = (rc.right - rc.left) - ::GetSystemMetrics(SM_CXVSCROLL) - 174;
        EXPECT_EQ((std::vector<std::string>{"Type 95", "Comparison 75", "Text " + std::to_string(textWidth)}),
                  gui::Columns(list));
        // The last row shows that names are chosen from the whole code: 0x10001 is not taken for
        // type 1, which would read "Site name", but falls to "Content-Type" like the 7 above it.
        EXPECT_EQ((std::vector<Row>{
                      {"Site name", "Ends with", "example.com", "checked"},
                      {"Content-Type", "Equals", "text/html", "unchecked"},
                      {"File name", "Starts with", ".exe", "checked"},
                      {"File name", "Contains", "", "checked"},
                      {"Content-Type", "Ends with", "odd", "checked"},  // unknown codes
                      {"Content-Type", "Ends with", longText, "checked"},  // named by the codes as stored
                  }),
                  Rows(list));
        // No row is selected when the page opens, and Edit and Remove need one. New does not.
        EXPECT_FALSE(IsEnabled(hPage, IDC_RULES_EDIT));
        EXPECT_FALSE(IsEnabled(hPage, IDC_RULES_REMOVE));
        EXPECT_TRUE(IsEnabled(hPage, IDC_RULES_NEW));
        // Both checks are turned round from what was stored, so the result below shows that OK
        // reads them from the rows.
        list.SetCheck(0, FALSE);
        list.SetCheck(1, TRUE);
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    EXPECT_EQ(DSA_OK, result);
    // Unknown codes are not replaced by the ones whose names were shown: 7 and 9 come back as they
    // were. Only the low 16 bits survive, so 0x10001 becomes 1 and 0x20000 becomes 0.
    EXPECT_EQ((std::vector<Row>{{"1", "2", "example.com", "0"},
                                {"2", "3", "text/html", "1"},
                                {"0", "0", ".exe", "1"},
                                {"0", "1", "", "1"},
                                {"7", "9", "odd", "1"},
                                {"1", "0", longText, "1"}}),  // the codes cut to 16 bits
              Stored());
}

TEST_F(ScanningRulesPage, AnEmptyListStaysEmpty) {
    Run([&](HWND hDialog, HWND hPage, const CListCtrl& list) {
        EXPECT_EQ(0, list.GetItemCount());
        EXPECT_FALSE(IsEnabled(hPage, IDC_RULES_EDIT));
        EXPECT_FALSE(IsEnabled(hPage, IDC_RULES_REMOVE));
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    EXPECT_TRUE(theApp.m_config.m_overrides.empty());
}

TEST_F(ScanningRulesPage, NewCancelledKeepsTheDefaultRowAndNewConfirmedTakesTheEdit) {
    theApp.m_config.m_overrides = {Override("first", 0, 3, 1)};
    Run([&](HWND hDialog, HWND hPage, const CListCtrl& list) {
        // New puts its default row in the list whatever becomes of the edit dialog, so cancelling
        // here leaves a "Site Name" row behind. That is why three rows are expected further down,
        // not two.
        HWND hEdit = console::OpenEditDialog(hPage, IDC_RULES_NEW);
        ASSERT_NE(nullptr, hEdit);
        EXPECT_FALSE(::IsWindowEnabled(hDialog)) << "the configuration dialog is disabled while the edit runs";
        ASSERT_TRUE(EndEditDialog(hEdit, IDCANCEL));

        hEdit = console::OpenEditDialog(hPage, IDC_RULES_NEW);
        ASSERT_NE(nullptr, hEdit);
        EXPECT_EQ(BST_CHECKED, ::SendDlgItemMessageA(hEdit, IDC_OVERRIDE_SITE_NAME, BM_GETCHECK, 0, 0));
        char text[64] = "";
        ::GetDlgItemTextA(hEdit, IDC_OVERRIDE_TEXT, text, sizeof text);
        EXPECT_STREQ("Site Name", text);  // as given: only typed letters become lower case
        HWND hCombo = ::GetDlgItem(hEdit, IDC_OVERRIDE_COMPARISON);
        std::vector<std::string> entries;
        for (int i = 0; i < ::SendMessageA(hCombo, CB_GETCOUNT, 0, 0); ++i) {
            char entry[32] = "";
            ::SendMessageA(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
            // Each entry is paired with its item data, the code that is stored. The order on
            // screen is not the order of the codes: "Equals" is entry 0 but code 3.
            entries.push_back(entry + std::string("=") +
                              std::to_string(::SendMessageA(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
        }
        EXPECT_EQ((std::vector<std::string>{"Equals=3", "Starts with=0", "Ends with=2", "Contains=1"}), entries);
        // Entry 2 is "Ends with", the comparison of the default row.
        EXPECT_EQ(2, ::SendMessageA(hCombo, CB_GETCURSEL, 0, 0));

        // Clearing the text disables OK; a typed letter, lower-cased, enables it again.
        HWND hText = ::GetDlgItem(hEdit, IDC_OVERRIDE_TEXT);
        HWND hOk = ::GetDlgItem(hEdit, IDOK);
        ::SendMessageA(hText, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        EXPECT_FALSE(::IsWindowEnabled(hOk));
        gui::FocusControl(hText);
        // Keys go to the control with the focus, so the focus has to arrive before the key is
        // pressed.
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hEdit) == hText; }));
        EXPECT_TRUE(gui::PressKeys({VK_SHIFT}, 'Q', [&] { return ::IsWindowEnabled(hOk) != FALSE; }));
        ::GetDlgItemTextA(hEdit, IDC_OVERRIDE_TEXT, text, sizeof text);
        EXPECT_STREQ("q", text);

        // Entry 3, selected next, is "Contains" with code 1, which is the comparison stored at the
        // end. CB_SETCURSEL sends the dialog no selection notice, so OK has to take the choice
        // from the combo box itself.
        gui::Click(hEdit, IDC_OVERRIDE_FILE_NAME);
        ::SendMessageA(hCombo, CB_SETCURSEL, 3, 0);
        ASSERT_TRUE(EndEditDialog(hEdit, IDOK));
        EXPECT_TRUE(::IsWindowEnabled(hDialog));
        EXPECT_EQ((std::vector<Row>{{"File name", "Equals", "first", "checked"},
                                    {"Site name", "Ends with", "Site Name", "checked"},
                                    {"File name", "Contains", "q", "checked"}}),
                  Rows(list));
        EXPECT_FALSE(IsEnabled(hPage, IDC_RULES_EDIT)) << "a new row is not selected";
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    EXPECT_EQ((std::vector<Row>{{"0", "3", "first", "1"}, {"1", "2", "Site Name", "1"}, {"0", "1", "q", "1"}}),
              Stored());
}

TEST_F(ScanningRulesPage, EditOpensOnTheStoredCodesAndRewritesTheRowKeepingItsCheck) {
    struct Case {
        COverride stored;
        int radio;       // the checked radio's id
        // This is a position in the combo box, not a code: the stored comparison 0, "Starts with",
        // is entry 1.
        int selection;   // the comparison entry selected, -1 for none
        // Zero leaves the radio buttons as the dialog set them.
        int chooseRadio;
        Row shown;       // after OK
        Row stored_after;
    } cases[] = {
        {Override("text/plain", 2, 0, 0), IDC_OVERRIDE_CONTENT_TYPE, 1, IDC_OVERRIDE_FILE_NAME,
         {"File name", "Starts with", "text/plain", "unchecked"}, {"0", "0", "text/plain", "0"}},
        // Unknown codes: "File name" and no comparison; OK stores type 0 and ends with.
        {Override("odd", 9, 7, 1), IDC_OVERRIDE_FILE_NAME, -1, 0,
         {"File name", "Ends with", "odd", "checked"}, {"0", "2", "odd", "1"}},
    };
    // OK closes the configuration dialog, so each case stores a list of one row and opens a dialog
    // of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.m_strLocation);
        theApp.m_config.m_overrides = {c.stored};
        Run([&](HWND hDialog, HWND hPage, const CListCtrl& rows) {
            gui::ClickRow(rows, 0);
            ASSERT_TRUE(gui::WaitUntil([&] { return IsEnabled(hPage, IDC_RULES_EDIT); }));
            EXPECT_TRUE(IsEnabled(hPage, IDC_RULES_REMOVE));
            HWND hEdit = console::OpenEditDialog(hPage, IDC_RULES_EDIT);
            ASSERT_NE(nullptr, hEdit);
            // All three buttons are looked at, so a second one checked by mistake would fail too.
            for (int id : {IDC_OVERRIDE_CONTENT_TYPE, IDC_OVERRIDE_SITE_NAME, IDC_OVERRIDE_FILE_NAME})
                EXPECT_EQ(id == c.radio ? BST_CHECKED : BST_UNCHECKED,
                          ::SendDlgItemMessageA(hEdit, id, BM_GETCHECK, 0, 0)) << id;
            EXPECT_EQ(c.selection, ::SendDlgItemMessageA(hEdit, IDC_OVERRIDE_COMPARISON, CB_GETCURSEL, 0, 0));
            if (c.chooseRadio) gui::Click(hEdit, c.chooseRadio);
            ASSERT_TRUE(EndEditDialog(hEdit, IDOK));
            // The check in the last column is not part of the edit dialog. The first case starts
            // unchecked and must still be so after OK.
            EXPECT_EQ(std::vector<Row>{c.shown}, Rows(rows));
            gui::Click(hDialog, IDC_CONFIG_OK);
        });
        EXPECT_EQ(std::vector<Row>{c.stored_after}, Stored());
    }
}

TEST_F(ScanningRulesPage, DoubleClickOnARowEditsItAndCancelKeepsItAndOnBlankSpaceNothing) {
    theApp.m_config.m_overrides = {Override("a", 0, 0, 1), Override("b", 1, 1, 1)};
    Run([&](HWND hDialog, HWND, const CListCtrl& list) {
        gui::DoubleClickRow(list, 1);
        HWND hEdit = WaitForEditDialog();
        ASSERT_NE(nullptr, hEdit);
        gui::ExpectModalToDialog(hDialog, hEdit, ::GetParent(list.m_hWnd), IDC_RULES_NEW);
        char text[16] = "";
        ::GetDlgItemTextA(hEdit, IDC_OVERRIDE_TEXT, text, sizeof text);
        EXPECT_STREQ("b", text);
        ::SetDlgItemTextA(hEdit, IDC_OVERRIDE_TEXT, "changed");
        ASSERT_TRUE(EndEditDialog(hEdit, IDCANCEL));
        EXPECT_EQ("b", gui::ColumnTexts(list, 2)[1]);

        // Below the rows: the click takes the selection away, the focused row stays, and
        // the double click edits nothing.
        RECT rc{};
        list.GetClientRect(&rc);
        // A point 6 pixels above the bottom of the list, which its two rows leave blank.
        LPARAM blank = MAKELPARAM(10, rc.bottom - 6);
        // A double click reaches a window as these four messages: down, up, double click, up.
        list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, blank);
        list.PostMessage(WM_LBUTTONUP, 0, blank);
        list.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, blank);
        list.PostMessage(WM_LBUTTONUP, 0, blank);
        ASSERT_TRUE(gui::WaitUntil([&] { return list.GetNextItem(-1, LVNI_SELECTED) < 0; }));
        // Row 1 keeps the focus without being selected, so a double click that went by the focused
        // row would open the edit dialog on "b".
        EXPECT_EQ(1, list.GetNextItem(-1, LVNI_FOCUSED));
        // That no dialog opens can only be shown by waiting for one, here for half a second.
        EXPECT_EQ(nullptr, gui::WaitForActiveWindow("Edit Override", 500));
        gui::Click(hDialog, IDC_CONFIG_CANCEL);
    });
}

TEST_F(ScanningRulesPage, RemoveAsksWithTheTypeNameAndDeletesOnlyOnYes) {
    theApp.m_config.m_overrides = {Override("keep", 0, 0, 1), Override("example.com", 1, 2, 0), Override("z", 2, 3, 1)};
    Run([&](HWND hDialog, HWND hPage, const CListCtrl& list) {
        gui::ClickRow(list, 1);
        ASSERT_TRUE(gui::WaitUntil([&] { return IsEnabled(hPage, IDC_RULES_REMOVE); }));
        // The same row is asked about twice. After No it has to stay selected, or Remove would
        // have nothing to act on in the second round.
        for (int answer : {IDNO, IDYES}) {
            gui::Click(hPage, IDC_RULES_REMOVE);
            HWND hBox = gui::WaitForActiveWindow("Confirm Delete");
            ASSERT_NE(nullptr, hBox);
            gui::ExpectModalToDialog(hDialog, hBox, hPage, IDC_RULES_REMOVE);
            // The question names the row by its type as shown in the list, not by its text
            // "example.com".
            EXPECT_STREQ("Are you sure you want to delete 'Site name'?", gui::MessageBoxText(hBox));
            gui::Click(hBox, answer);
            // The box has to be gone before the list is read or Remove is clicked again, since a
            // second search by title could otherwise find the old one.
            ASSERT_TRUE(gui::WaitUntil([] { return !::FindWindowA("#32770", "Confirm Delete"); }));
            if (answer == IDNO) {
                EXPECT_EQ((std::vector<std::string>{"keep", "example.com", "z"}), gui::ColumnTexts(list, 2));
            }
        }
        // The row is deleted after the box has closed, so the count is waited for and not read at
        // once.
        EXPECT_TRUE(gui::WaitUntil([&] { return list.GetItemCount() == 2; }));
        EXPECT_EQ((std::vector<std::string>{"keep", "z"}), gui::ColumnTexts(list, 2));
        // The selection went with the deleted row and does not pass to a neighbour, so both
        // buttons are disabled again.
        EXPECT_FALSE(IsEnabled(hPage, IDC_RULES_REMOVE));
        EXPECT_FALSE(IsEnabled(hPage, IDC_RULES_EDIT));
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    EXPECT_EQ((std::vector<Row>{{"0", "0", "keep", "1"}, {"2", "3", "z", "1"}}), Stored());
}

TEST_F(ScanningRulesPage, CancelLeavesTheStoredListAsItWas) {
    theApp.m_config.m_overrides = {Override("a", 0, 0, 1)};
    Run([&](HWND hDialog, HWND hPage, const CListCtrl& list) {
        HWND hEdit = console::OpenEditDialog(hPage, IDC_RULES_NEW);
        ASSERT_NE(nullptr, hEdit);
        // Confirming the edit dialog changes only the list on the page. The new row and the
        // cleared check below are both dropped when the configuration dialog is cancelled.
        ASSERT_TRUE(EndEditDialog(hEdit, IDOK));
        EXPECT_EQ(2, list.GetItemCount());
        list.SetCheck(0, FALSE);
        gui::Click(hDialog, IDC_CONFIG_CANCEL);
    });
    EXPECT_EQ((std::vector<Row>{{"0", "0", "a", "1"}}), Stored());
}

namespace {
const char kTooLong[] = "Please enter no more than 200 characters.";

// The edit dialog's text, and where its selection starts and ends.
std::string EditText(HWND hEdit) { return gui::Text(hEdit, IDC_OVERRIDE_TEXT); }
// Equal values mean a caret with nothing selected. EM_GETSEL writes both through the pointers it
// is given.
std::pair<DWORD, DWORD> EditSelection(HWND hEdit) {
    DWORD start = 0, end = 0;
    ::SendDlgItemMessageA(hEdit, IDC_OVERRIDE_TEXT, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                          reinterpret_cast<LPARAM>(&end));
    return {start, end};
}
// The caret at the end of the text, by the End key.
bool CaretToEnd(HWND hEdit) {
    gui::FocusControl(::GetDlgItem(hEdit, IDC_OVERRIDE_TEXT));
    const DWORD length = static_cast<DWORD>(EditText(hEdit).size());
    // Start and end must both equal the length, so any selection is gone as well. Otherwise the
    // next key would replace the selected text instead of working at its end.
    return gui::PressKeys({}, VK_END, [&] { return EditSelection(hEdit) == std::make_pair(length, length); });
}
}  // namespace

TEST_F(ScanningRulesPage, AStoredTextOverTheLimitIsRefusedOnceAndTheEditStaysOpen) {
    // The text is 50 characters over the limit of 200.
    const std::string longText(250, 'a');
    theApp.m_config.m_overrides = {Override(longText, 0, 0, 1)};
    Run([&](HWND hDialog, HWND, const CListCtrl& list) {
        gui::DoubleClickRow(list, 0);
        HWND hEdit = WaitForEditDialog();
        ASSERT_NE(nullptr, hEdit);
        gui::Click(hEdit, IDOK);
        HWND hBox = gui::WaitForBoxWithText(hEdit, kTooLong);
        ASSERT_NE(nullptr, hBox);
        gui::CloseMessageBox(hBox);
        ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
        // The refusal must come once, so another half second is spent making sure that no second
        // box follows the closed one.
        EXPECT_EQ(nullptr, gui::WaitForBoxWithText(hEdit, kTooLong, 500));
        EXPECT_TRUE(::IsWindowVisible(hEdit));
        EXPECT_EQ(std::make_pair(DWORD(200), DWORD(250)), EditSelection(hEdit)) << "only the characters over the limit";
        ASSERT_TRUE(EndEditDialog(hEdit, IDCANCEL));
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    // The limit belongs to the edit dialog. A row whose edit was cancelled goes back through the
    // page's OK at its full 250 characters.
    EXPECT_EQ(longText, theApp.m_config.m_overrides.front().m_strLocation);
}


// Rules match case-sensitively: opening one must not change it. Only typed letters
// become lower case.
TEST_F(ScanningRulesPage, OpeningARuleKeepsItsLetterCaseAndTypedLettersBecomeLowerCase) {
    theApp.m_config.m_overrides = {Override("Example.COM", 1, 2, 1), Override("Text/HTML", 2, 3, 1)};
    Run([&](HWND hDialog, HWND, const CListCtrl& list) {
        gui::DoubleClickRow(list, 0);
        HWND hEdit = WaitForEditDialog();
        ASSERT_NE(nullptr, hEdit);
        EXPECT_EQ("Example.COM", EditText(hEdit));
        // OK without a change writes the text back, so this would show any change of case made on
        // opening.
        ASSERT_TRUE(EndEditDialog(hEdit, IDOK));

        gui::DoubleClickRow(list, 1);
        hEdit = WaitForEditDialog();
        ASSERT_NE(nullptr, hEdit);
        ASSERT_TRUE(CaretToEnd(hEdit));
        // "Text/HTML" has 9 characters, so a longer text means that the key has arrived. Shift
        // makes it a capital X, which the dialog turns into "x" while leaving the capitals before
        // it alone.
        EXPECT_TRUE(gui::PressKeys({VK_SHIFT}, 'X', [&] { return EditText(hEdit).size() > 9; }));
        EXPECT_EQ("Text/HTMLx", EditText(hEdit));
        ASSERT_TRUE(EndEditDialog(hEdit, IDOK));
        EXPECT_EQ((std::vector<std::string>{"Example.COM", "Text/HTMLx"}), gui::ColumnTexts(list, 2));
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    EXPECT_EQ((std::vector<Row>{{"1", "2", "Example.COM", "1"}, {"2", "3", "Text/HTMLx", "1"}}), Stored());
}

// Each key only shortens the text: no message, no selection of the whole text, until OK.
TEST_F(ScanningRulesPage, AnOverLongRuleShortenedKeyByKeyIsToldNothingUntilOk) {
    std::string text;
    while (text.size() < 250) text += "abcdefghij";
    theApp.m_config.m_overrides = {Override(text, 0, 0, 1)};
    Run([&](HWND hDialog, HWND, const CListCtrl& list) {
        gui::DoubleClickRow(list, 0);
        HWND hEdit = WaitForEditDialog();
        ASSERT_NE(nullptr, hEdit);
        ASSERT_TRUE(CaretToEnd(hEdit));
        // The text starts at 250 characters, so the first Backspace leaves 249 and the fiftieth
        // leaves 200.
        for (size_t length = 249; length >= 200; --length) {
            ASSERT_TRUE(gui::PressKeys({}, VK_BACK, [&] { return EditText(hEdit).size() <= length; })) << length;
            ASSERT_EQ(nullptr, gui::WaitForBoxWithText(hEdit, kTooLong, 50)) << "at " << length << " characters";
            ASSERT_EQ(text.substr(0, length), EditText(hEdit));
            const DWORD caret = static_cast<DWORD>(length);
            // The caret has to stay at the end with nothing selected: if the whole text were
            // selected, the next Backspace would delete all of it.
            ASSERT_EQ(std::make_pair(caret, caret), EditSelection(hEdit));
            // OK stays enabled while the text is still too long, since the length is judged only
            // when it is pressed.
            ASSERT_TRUE(gui::IsEnabled(hEdit, IDOK));
        }
        // Exactly 200 characters are accepted, as the limit itself is still allowed.
        ASSERT_TRUE(EndEditDialog(hEdit, IDOK));
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    EXPECT_EQ((std::vector<Row>{{"0", "0", text.substr(0, 200), "1"}}), Stored());
}
