/*
 * Drives the pages of the running configuration dialog through window messages and finds the
 * windows that open on the way. ShowListPage brings up a page and hands its list to a script,
 * which then reads rows and columns or clicks on them. Mouse and menu input is posted, so those
 * calls return before the dialog has reacted, and the caller has to wait for the outcome. The
 * waiting functions poll up to a time limit, either for a visible window of the dialog's thread or
 * for one that has also become active.
 */
#include "PageDriving.h"

#include <gtest/gtest.h>

#include "ConfigDialogDriver.h"
#include "GuiDriver.h"

namespace pages {
namespace {
const char kEditDialogCaption[] = "Edit Override";

LPARAM RowPoint(const CListCtrl& list, int nItem) {
    RECT rc{};
    // The message takes the wanted part in rc.left and then overwrites the structure with the
    // rectangle. The label leaves out the check box and the icon, so a click there doesn't toggle
    // the row.
    rc.left = LVIR_LABEL;
    list.SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&rc));
    // Four pixels into the label, at half its height: left 20, top 40 and bottom 56 give the point
    // (24, 48).
    return MAKELPARAM(rc.left + 4, (rc.top + rc.bottom) / 2);
}

// Compares without regard to case. If the class name can't be read, the buffer stays empty and
// matches no real class.
bool HasClass(HWND hWnd, const char* pszClass) {
    char className[32] = "";
    ::GetClassNameA(hWnd, className, sizeof className);
    return ::lstrcmpiA(className, pszClass) == 0;
}

// Carries the condition into the enumeration callback and the result out. The pointer to the
// condition is enough, since EnumThreadWindows calls back before it returns.
struct WindowSearch {
    const std::function<bool(HWND)>* pFits;
    HWND hFound;
};

BOOL CALLBACK VisitWindow(HWND hWnd, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    // TRUE goes on to the next window; FALSE below ends the enumeration at the first match.
    if (!::IsWindowVisible(hWnd) || !(*search->pFits)(hWnd)) return TRUE;
    search->hFound = hWnd;
    return FALSE;
}

// A visible top-level window of the thread that owns hWnd, for which fits holds; or null.
HWND ThreadWindow(HWND hWnd, const std::function<bool(HWND)>& fits) {
    WindowSearch search{&fits, nullptr};
    ::EnumThreadWindows(::GetWindowThreadProcessId(hWnd, nullptr), &VisitWindow, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

HWND WaitForThreadWindow(HWND hWnd, const std::function<bool(HWND)>& fits, DWORD limitMs) {
    HWND hFound = nullptr;
    gui::WaitUntil([&] { return (hFound = ThreadWindow(hWnd, fits)) != nullptr; }, limitMs);
    return hFound;
}

// What find() returns once it is the active window of its thread; after the time, what
// find() returned last.
HWND WaitUntilActive(const std::function<HWND()>& find, DWORD limitMs) {
    HWND hWnd = nullptr;
    gui::WaitUntil([&] {
        // Looks the window up again on each poll, as it may not exist yet or may have been
        // replaced by another.
        hWnd = find();
        return hWnd && gui::ActiveWindowOf(hWnd) == hWnd;
    }, limitMs);
    return hWnd;
}
}  // namespace

COverride Override(const std::string& text, int type, int comparison, BYTE enabled) {
    COverride o;
    o.m_strLocation = text;
    o.m_nType = type;
    o.m_nComparison = comparison;
    o.m_bEnabled = enabled;
    return o;
}

DWORD ShowListPage(const char* pszCaption, int nListId,
                   const std::function<void(HWND hDialog, HWND hPage, const CListCtrl& list)>& script) {
    return console::ShowConfiguration([&](HWND hDialog) {
        HWND hPage = console::ShowPage(hDialog, pszCaption, nListId);
        // When the page doesn't come up, the ASSERT returns from this lambda and the script isn't
        // run.
        ASSERT_NE(nullptr, hPage) << pszCaption;
        CListCtrl list(::GetDlgItem(hPage, nListId));
        script(hDialog, hPage, list);
    });
}

void SetText(HWND hPage, int nId, const std::string& text) {
    ::SendMessageA(::GetDlgItem(hPage, nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Pick(HWND hPage, int nId, int nEntry) { console::SelectEntry(hPage, nId, nEntry, CBN_SELENDOK); }

std::vector<std::string> ColumnTexts(const CListCtrl& list, int nSubItem) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i) texts.emplace_back(list.GetItemText(i, nSubItem).GetString());
    return texts;
}

std::vector<int> Checks(const CListCtrl& list) {
    std::vector<int> checks;
    for (int i = 0; i < list.GetItemCount(); ++i) checks.push_back(list.GetCheck(i) ? 1 : 0);
    return checks;
}

void SetChecks(const CListCtrl& list, const std::vector<int>& checks) {
    // Rows beyond the end of checks keep their state.
    for (size_t i = 0; i < checks.size(); ++i) list.SetCheck(static_cast<int>(i), checks[i]);
}

int ItemImage(const CListCtrl& list, int nItem) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    // Gives -1 when the control refuses the request, for example for a row that doesn't exist.
    return list.SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.iImage : -1;
}

std::vector<std::string> Columns(const CListCtrl& list) {
    HWND hHeader = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    int count = static_cast<int>(::SendMessageA(hHeader, HDM_GETITEMCOUNT, 0, 0));
    // The header reports -1 on failure; without the test for > 0, the cast would turn that into a
    // huge size.
    std::vector<int> order(static_cast<size_t>(count > 0 ? count : 0));
    list.SendMessage(LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    std::vector<std::string> columns;
    // The order array holds column indexes from left to right, so {1, 0} lists the second column
    // first. An entry reads like "Name 120".
    for (int index : order) {
        char heading[64] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = heading;
        column.cchTextMax = sizeof heading;
        list.SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
        columns.push_back(std::string(heading) + " " + std::to_string(column.cx));
    }
    return columns;
}

void ClickRow(const CListCtrl& list, int nItem) {
    LPARAM point = RowPoint(list, nItem);
    // Both messages are posted, because a list view may wait for the release while it handles the
    // press; a sent press could then block the caller before the release is on its way.
    list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    list.PostMessage(WM_LBUTTONUP, 0, point);
}

void DoubleClickRow(const CListCtrl& list, int nItem) {
    ClickRow(list, nItem);
    LPARAM point = RowPoint(list, nItem);
    // Follows the order Windows itself uses for a double click: press, release, double-click
    // message, release.
    list.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    list.PostMessage(WM_LBUTTONUP, 0, point);
}

HWND WaitForEditDialog() { return WaitForActiveWindow(kEditDialogCaption); }

HWND OpenEditDialog(HWND hPage, int nButton) {
    console::Click(hPage, nButton);
    return WaitForEditDialog();
}

bool EndEditDialog(HWND hEdit, int nButton) {
    console::Click(hEdit, nButton);
    // Searches by class and caption among the top-level windows, so true means that no dialog with
    // this caption is left.
    return gui::WaitUntil([] { return !::FindWindowA("#32770", kEditDialogCaption); });
}

HWND WaitForOwned(HWND hOwner, const char* pszClass, DWORD limitMs) {
    // hOwner may be a page or a control, but Windows records a top-level window as the owner, so
    // the comparison needs the root.
    HWND hRoot = ::GetAncestor(hOwner, GA_ROOT);
    return WaitForThreadWindow(hOwner, [&](HWND h) {
        return HasClass(h, pszClass) && ::GetWindow(h, GW_OWNER) == hRoot;
    }, limitMs);
}

HWND WaitForBoxWithText(HWND hWnd, const char* pszText, DWORD limitMs) {
    // hWnd is a dialog of the same class and thread, so it has to be ruled out by itself. The text
    // must match as a whole.
    auto fits = [&](HWND h) { return h != hWnd && HasClass(h, "#32770") && gui::MessageBoxText(h) == pszText; };
    return WaitUntilActive([&] { return ThreadWindow(hWnd, fits); }, limitMs);
}

HWND WaitForActiveWindow(const char* pszCaption, DWORD limitMs) {
    return WaitUntilActive([&] { return ::FindWindowA("#32770", pszCaption); }, limitMs);
}

HWND WaitForMenu(HWND hWnd, DWORD limitMs) {
    return WaitForThreadWindow(hWnd, [](HWND h) { return HasClass(h, "#32768"); }, limitMs);
}

std::vector<std::string> MenuItemTexts(HWND hMenuWindow) {
    HMENU hMenu = reinterpret_cast<HMENU>(::SendMessageA(hMenuWindow, MN_GETHMENU, 0, 0));
    std::vector<std::string> texts;
    // A bad menu handle gives a count of -1, so the loop doesn't run and the result is empty.
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        char text[64] = "";
        ::GetMenuStringA(hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // An item that opens a submenu has no identifier of its own, and GetMenuItemID gives -1
        // for it, which shows up here as 4294967295.
        texts.push_back(std::to_string(::GetMenuItemID(hMenu, i)) + " " + text);
    }
    return texts;
}

void ChooseMenuItem(HWND hMenu, int nItems) {
    // nItems counts from 1: 2 posts two down keys and then Enter.
    for (int i = 0; i < nItems; ++i) ::PostMessageA(hMenu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(hMenu, WM_KEYDOWN, nItems ? VK_RETURN : VK_ESCAPE, 0);
}

}  // namespace pages
