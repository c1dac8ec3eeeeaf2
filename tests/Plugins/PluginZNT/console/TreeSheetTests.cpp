// Tree sheet: geometry, page switching, the navigator's items, titles, removal, help
// and the painting of the bar and the band.
#include <gtest/gtest.h>

#include "GuiDriver.h"
#include "Plugins/PluginZNT/console/IconCache.h"
#include "TestSheetDialog.h"
#include "framework/WinApp.h"

namespace {
// Creates a real sheet dialog for each fixture test, acts on it through the sheet's methods or
// window messages, and reads the outcome from window state, the pages' counters and painted
// pixels. Opening the dialog already activates the first page, so fixture tests start from index 0
// with one activation counted. Tests outside the fixture build their own sheet because they need
// one without windows or without images. Pixel checks depend on a forced repaint, and rectangles
// are compared in the sheet's client coordinates.
RECT RectIn(HWND hWnd, HWND hParent) {
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(HWND_DESKTOP, hParent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

class Sheet : public ::testing::Test {
protected:
    void SetUp() override { Open(&dialog); }
    // Static, so that a test can open a second dialog beside the fixture's. A failed assertion
    // here leaves only this function: called from SetUp it also keeps the test body from running,
    // but called from a test the body goes on.
    static void Open(CTestSheetDialog* pDialog) {
        ASSERT_TRUE(pDialog->Create(IDD_TEST_SHEET));
        pDialog->ShowWindow(SW_SHOW);
        pDialog->UpdateWindow();
    }
    CTreeSheet& sheet() { return dialog.m_sheet; }
    CSheetTreeCtrl& tree() { return dialog.m_sheet.m_tree; }
    // The tree keeps the page's pointer as item data, so this shows which page the navigator
    // selects, independently of the sheet's active index.
    CTabPage* SelectedPage() { return reinterpret_cast<CTabPage*>(tree().GetItemData(tree().GetSelectedItem())); }
    COLORREF PixelOfSheet(int x, int y) {
        // Members such as m_pfnGradientFill are changed directly, which repaints nothing.
        // Invalidate with UpdateWindow paints before the pixel is read; otherwise the old picture
        // would be measured.
        sheet().Invalidate();
        sheet().UpdateWindow();
        HDC hDC = ::GetDC(sheet().m_hWnd);
        COLORREF colour = ::GetPixel(hDC, x, y);
        ::ReleaseDC(sheet().m_hWnd, hDC);
        return colour;
    }

    CTestSheetDialog dialog;
};

// Stands in as the application object, so a help request ends in these two members instead of
// opening a help window.
class CHelpRecorder : public CWinApp {
public:
    void WinHelp(DWORD_PTR dwData, UINT nCmd) override {
        m_dwData = dwData;
        m_nCmd = nCmd;
    }
    DWORD_PTR m_dwData = 0;
    UINT m_nCmd = 0;
};
}  // namespace

// With -1 the navigator takes 301 / 3 = 100 pixels. The page begins 8 pixels further at 108 and
// ends 2 short of the sheet, at 299 and 198. The tree runs from 5 to 98, which is 2 short of the
// navigator's 100.
TEST_F(Sheet, NavigatorOfAThirdOfA301PixelSheet) {
    CTestSheetDialog third(-1);
    Open(&third);
    ::SetWindowPos(third.m_sheet.m_hWnd, nullptr, 0, 0, 301, 200, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(third.m_sheet.SetActivePage(&third.m_choices));
    RECT page = RectIn(third.m_choices.m_hWnd, third.m_sheet.m_hWnd);
    EXPECT_EQ(108, page.left);
    EXPECT_EQ(22, page.top);
    EXPECT_EQ(299, page.right);
    EXPECT_EQ(198, page.bottom);
    third.m_sheet.UpdateWindow();  // the paint places the tree
    RECT tree = RectIn(third.m_sheet.m_tree.m_hWnd, third.m_sheet.m_hWnd);
    EXPECT_EQ(5, tree.left);
    EXPECT_EQ(22, tree.top);
    EXPECT_EQ(98, tree.right);
    EXPECT_EQ(198, tree.bottom);
    EXPECT_EQ(0xFFFF, ::GetDlgCtrlID(third.m_sheet.m_tree.m_hWnd));
    EXPECT_EQ(0x50014032u, third.m_sheet.m_tree.GetStyle() & 0xFFFFFFFFu);
    EXPECT_EQ(19, ::SendMessageA(third.m_sheet.m_tree.m_hWnd, TVM_GETITEMHEIGHT, 0, 0));
}

TEST_F(Sheet, FirstActivationShowsThePageAndSelectsItsItem) {
    EXPECT_EQ(0, sheet().GetActiveIndex());
    EXPECT_TRUE(dialog.m_general.IsWindowVisible());
    EXPECT_FALSE(dialog.m_choices.IsWindowVisible());
    EXPECT_EQ(&dialog.m_general, SelectedPage());
    EXPECT_STREQ("General", sheet().m_strBandCaption);
    EXPECT_EQ(1, dialog.m_general.m_nActivations);
    EXPECT_EQ(0, dialog.m_general.m_nDeactivations);
    // Activating the active page changes nothing.
    EXPECT_TRUE(sheet().SetActivePage(0));
    EXPECT_EQ(1, dialog.m_general.m_nActivations);
    // With three pages the valid indexes are 0 to 2, so 3 and -1 probe both sides. A refused index
    // leaves the active page as it was.
    EXPECT_FALSE(sheet().SetActivePage(3));
    EXPECT_FALSE(sheet().SetActivePage(-1));
    EXPECT_EQ(0, sheet().GetActiveIndex());
}

TEST_F(Sheet, SwitchingSavesTheOldPageAndLoadsTheNewOne) {
    ::SetDlgItemTextA(dialog.m_general.m_hWnd, IDC_RETRIES, "12");
    // Only the member changes, from its initial 1 to 0. The combo box can show 0 only if
    // activation loads the members into the controls.
    dialog.m_choices.m_nFormat = 0;
    ASSERT_TRUE(sheet().SetActivePage(&dialog.m_choices));
    EXPECT_EQ(12, dialog.m_general.m_nRetries);
    EXPECT_EQ(1, dialog.m_general.m_nDeactivations);
    EXPECT_FALSE(dialog.m_general.IsWindowVisible());
    EXPECT_TRUE(dialog.m_choices.IsWindowVisible());
    EXPECT_EQ(0, ::SendMessageA(dialog.m_choices.GetDlgItem(IDC_FORMAT), CB_GETCURSEL, 0, 0));
    EXPECT_EQ(&dialog.m_choices, SelectedPage());
    EXPECT_EQ(1, sheet().GetActiveIndex());
}

TEST_F(Sheet, ARefusingPageStaysActive) {
    ::SetDlgItemTextA(dialog.m_general.m_hWnd, IDC_RETRIES, "many");
    CString boxText;
    // SetActivePage does not return while the message box is open, so the call is wrapped in a
    // helper that answers the box meanwhile.
    bool switched = gui::CallAnsweringMessageBox("Error", [&] { return sheet().SetActivePage(&dialog.m_choices); }, &boxText);
    EXPECT_FALSE(switched);
    EXPECT_STREQ("Please enter an integer.", boxText);
    EXPECT_EQ(0, sheet().GetActiveIndex());
    EXPECT_TRUE(dialog.m_general.IsWindowVisible());
    EXPECT_FALSE(dialog.m_choices.IsWindowVisible());
    // The page must accept before it is told that it is left, so a refusal leaves this counter at
    // 0.
    EXPECT_EQ(0, dialog.m_general.m_nDeactivations);
}

TEST_F(Sheet, SelectingAnItemSwitchesAndAnItemWithoutPageExpands) {
    tree().SelectItem(sheet().FindPageItem(&dialog.m_details));
    EXPECT_EQ(&dialog.m_details, sheet().GetActivePage());
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    // TVIF_PARAM is not in the mask, so the item carries no page pointer. Selecting it must not be
    // taken for a page switch.
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char*>("Group");
    HTREEITEM hGroup = tree().InsertItem(&insert);
    // The group needs a child, since a tree item without children cannot be expanded. The same
    // structure is reused with only the parent changed.
    insert.hParent = hGroup;
    tree().InsertItem(&insert);
    tree().SelectItem(hGroup);
    EXPECT_EQ(&dialog.m_details, sheet().GetActivePage());
    EXPECT_TRUE(::SendMessageA(tree().m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hGroup), TVIS_EXPANDED) &
                TVIS_EXPANDED);
}

TEST_F(Sheet, DoubleClickReachesTheSelectedPage) {
    // The notification is built by hand as the tree would send it, so no mouse input is needed.
    // The sheet passes it on to the page of the selected item, here General.
    NMHDR header{tree().m_hWnd, 0xFFFF, static_cast<UINT>(NM_DBLCLK)};
    sheet().SendMessage(WM_NOTIFY, 0xFFFF, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(1, dialog.m_general.m_nDoubleClicks);
}

TEST_F(Sheet, CtrlTabWrapsAroundThePages) {
    struct Case {
        int from;
        bool previous;
        int to;
    } cases[] = {{0, false, 1}, {2, false, 0}, {0, true, 2}, {2, true, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(sheet().SetActivePage(c.from));
        EXPECT_TRUE(sheet().ActivateNeighbourPage(c.previous));
        EXPECT_EQ(c.to, sheet().GetActiveIndex()) << c.from << (c.previous ? " back" : " on");
    }
}

TEST(TreeSheet, BeforeAnyActivationPreviousIsRefusedAndNextIsTheFirst) {
    CTreeSheet sheet;
    CGeneralPage first;
    CChoicesPage second;
    // The list is filled directly, without AddPage, so no window exists and no page has been
    // activated: GetActivePage gives the first page although the index is still -1.
    sheet.m_pages = {&first, &second};
    EXPECT_EQ(&first, sheet.GetActivePage());
    EXPECT_FALSE(sheet.ActivateNeighbourPage(true));
    EXPECT_EQ(-1, sheet.GetActiveIndex());
    // The return value is the index before the call. 5 is out of range for two pages and changes
    // nothing, as the next call still returns -1; that call sets 1, which the call after it
    // returns.
    EXPECT_EQ(-1, sheet.SetActiveIndex(5));
    EXPECT_EQ(-1, sheet.SetActiveIndex(1));
    EXPECT_EQ(1, sheet.SetActiveIndex(0));
    CTreeSheet empty;
    EXPECT_EQ(nullptr, empty.GetActivePage());
}

TEST_F(Sheet, AddPageForms) {
    CDetailsPage extra, nested, orphan, noTree;
    // Under a page: root items only; under an item; at root; no page.
    HTREEITEM hExtra = sheet().AddPage(&dialog.m_choices, &extra, false);
    ASSERT_NE(nullptr, hExtra);
    EXPECT_EQ(sheet().FindPageItem(&dialog.m_choices), tree().GetNextItem(hExtra, TVGN_PARENT));
    HTREEITEM hNested = sheet().AddPage(hExtra, &nested, true);
    ASSERT_NE(nullptr, hNested);
    EXPECT_EQ(hNested, sheet().FindPageItem(&nested));  // found below a child
    EXPECT_EQ(nullptr, sheet().AddPage(&extra, &orphan, false));  // extra is no root item
    // A null item does not mean the page was turned away: orphan still joins the list and gets its
    // window. The three own pages hold 0 to 2, extra 3, nested 4 and orphan 5.
    EXPECT_EQ(5, sheet().GetPageIndex(&orphan));
    EXPECT_EQ(dialog.m_sheet.m_hWnd, orphan.GetParent());
    EXPECT_EQ(nullptr, sheet().FindPageItem(&orphan));
    EXPECT_EQ(nullptr, sheet().AddPage(static_cast<CTabPage*>(nullptr)));
    EXPECT_EQ(6u, sheet().m_pages.size());
    EXPECT_EQ(nullptr, sheet().FindPageItem(nullptr));

    CTreeSheet treeless;  // never attached: no tree window
    EXPECT_EQ(nullptr, treeless.AddPage(&noTree));
    EXPECT_EQ(0, treeless.GetPageIndex(&noTree));
    EXPECT_NE(nullptr, noTree.m_hWnd);
}

TEST_F(Sheet, RenamingShowsInTheNavigatorAtOnceAndInTheBandAtTheNextActivation) {
    sheet().SetPageTitle(&dialog.m_general, "Renamed");
    EXPECT_STREQ("Renamed", tree().GetItemText(sheet().FindPageItem(&dialog.m_general)));
    EXPECT_STREQ("Renamed", dialog.m_general.m_strCaption);
    EXPECT_STREQ("Renamed", dialog.m_general.GetWindowText());
    EXPECT_STREQ("General", sheet().m_strBandCaption);
    // Activating the page that is already active does nothing, so the test has to leave General
    // and return before the band takes the new caption.
    sheet().SetActivePage(&dialog.m_choices);
    sheet().SetActivePage(&dialog.m_general);
    EXPECT_STREQ("Renamed", sheet().m_strBandCaption);
    // This page was never added to the sheet, so its caption must stay untouched.
    CDetailsPage stranger;
    sheet().SetPageTitle(&stranger, "ignored");
    EXPECT_STREQ("", stranger.m_strCaption);
}

TEST_F(Sheet, RemovingAPageKeepsTheActivePageActive) {
    ASSERT_TRUE(sheet().SetActivePage(&dialog.m_details));
    HWND hGeneral = dialog.m_general.m_hWnd;
    sheet().RemovePage(&dialog.m_choices);  // before the active page
    EXPECT_FALSE(::IsWindow(dialog.m_choices.m_hWnd));
    EXPECT_EQ(nullptr, sheet().FindPageItem(&dialog.m_choices));
    EXPECT_EQ(2u, sheet().m_pages.size());
    // Details moves from index 2 to 1 when Choices goes. Looking the page up through the active
    // index would expose an index left at 2.
    EXPECT_EQ(&dialog.m_details, sheet().GetPage(sheet().GetActiveIndex()));
    EXPECT_TRUE(::IsWindow(hGeneral));
    sheet().RemovePage(&dialog.m_details);  // the active page: its item's removal selects another
    EXPECT_EQ(1u, sheet().m_pages.size());
    EXPECT_EQ(&dialog.m_general, sheet().GetActivePage());
    EXPECT_TRUE(dialog.m_general.IsWindowVisible());
}

TEST_F(Sheet, HelpForTheActivePageOrTheDialog) {
    CHelpRecorder app;
    // Constructing the recorder must have made it the current application, or the help calls would
    // go elsewhere and the checks below would prove nothing.
    ASSERT_EQ(&app, AfxGetApp());
    sheet().SetActivePage(&dialog.m_choices);
    HELPINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(dialog.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(DWORD_PTR(0x20000 + IDD_PAGE_CHOICES), app.m_dwData);
    EXPECT_EQ(UINT(HELP_CONTEXT), app.m_nCmd);
    // Emptying the list directly leaves the pages' windows alone but gives the sheet no active
    // page. The help context then comes from the dialog's template id, and the message returns
    // FALSE instead of TRUE.
    sheet().m_pages.clear();  // no page: the dialog's own help id
    EXPECT_FALSE(dialog.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(DWORD_PTR(0x20000 + IDD_TEST_SHEET), app.m_dwData);
}

TEST_F(Sheet, BandIsAGradientOrSolidWithoutGradientFill) {
    ASSERT_NE(nullptr, sheet().m_pfnGradientFill);  // msimg32 is in the system folder
    RECT client;
    sheet().GetClientRect(&client);
    // The left sample is one pixel inside the band, which starts 7 pixels right of the 120 pixel
    // navigator. Row 2 avoids the caption, whose letters would disturb the colours.
    int y = 2, left = 120 + 8, right = client.right - 3;  // above the caption text
    COLORREF gradientLeft = PixelOfSheet(left, y);
    EXPECT_NE(gradientLeft, PixelOfSheet(right, y));
    sheet().m_pfnGradientFill = nullptr;
    EXPECT_EQ(RGB(0x80, 0x80, 0x80), PixelOfSheet(left, y));
    EXPECT_EQ(RGB(0x80, 0x80, 0x80), PixelOfSheet(right, y));
    EXPECT_EQ(RGB(0xFF, 0xFF, 0xFF), PixelOfSheet(60, 100));  // the navigator's white ground
}

TEST_F(Sheet, BandShowsTheActivePageIconFromTheCache) {
    sheet().m_pfnGradientFill = nullptr;  // a plain band around the icon
    // General's image 0 is a red square: its inside at band left + 3 + 5.
    int x = 120 + 7 + 3 + 5, y = 1 + (19 - 16) / 2 + 1 + 5;
    COLORREF inside = PixelOfSheet(x, y);
    EXPECT_EQ(RGB(255, 0, 0), inside);
    sheet().SetActivePage(&dialog.m_details);  // image -1: no icon
    EXPECT_EQ(RGB(0x80, 0x80, 0x80), PixelOfSheet(x, y));
    EXPECT_EQ(3, g_iconCache.m_nCount);
    EXPECT_EQ(&dialog.m_imageList, g_iconCache.m_pImageList);
}

TEST(TreeSheet, WithoutAnImageListTheBandHasNoIcon) {
    // The same point as in the icon test is sampled, but this dialog has no image list, so the
    // plain band must show there.
    CTestSheetDialog dialog(120, false);
    ASSERT_TRUE(dialog.Create(IDD_TEST_SHEET));
    dialog.ShowWindow(SW_SHOW);
    dialog.m_sheet.m_pfnGradientFill = nullptr;
    dialog.m_sheet.Invalidate();
    dialog.m_sheet.UpdateWindow();
    HDC hDC = ::GetDC(dialog.m_sheet.m_hWnd);
    EXPECT_EQ(RGB(0x80, 0x80, 0x80), ::GetPixel(hDC, 120 + 7 + 3 + 5, 8));  // where General's icon would be
    ::ReleaseDC(dialog.m_sheet.m_hWnd, hDC);
}
