#include "PageDriving.h"

#include <gtest/gtest.h>

#include "ConfigDialogDriver.h"
#include "GuiDriver.h"

namespace pages {
namespace {
LPARAM RowPoint(const CListCtrl& list, int nItem) {
    RECT rc{};
    rc.left = LVIR_LABEL;
    list.SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&rc));
    return MAKELPARAM(rc.left + 4, (rc.top + rc.bottom) / 2);
}

struct BoxSearch {
    HWND hExcept;
    const char* pszText;
    HWND hFound;
};

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam) {
    auto* search = reinterpret_cast<BoxSearch*>(lParam);
    char className[16] = "";
    ::GetClassNameA(hWnd, className, sizeof className);
    if (hWnd == search->hExcept || lstrcmpA(className, "#32770") != 0 || !::IsWindowVisible(hWnd)) return TRUE;
    if (std::string(gui::MessageBoxText(hWnd).GetString()) != search->pszText) return TRUE;
    search->hFound = hWnd;
    return FALSE;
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
        ASSERT_NE(nullptr, hPage) << pszCaption;
        CListCtrl list(::GetDlgItem(hPage, nListId));
        script(hDialog, hPage, list);
    });
}

HWND OpenEditDialog(HWND hPage, int nButton) {
    ClickButton(hPage, nButton);
    return WaitForActiveWindow("Edit Override");
}

bool EndEditDialog(HWND hEdit, int nButton) {
    ClickButton(hEdit, nButton);
    return gui::WaitUntil([] { return !::FindWindowA("#32770", "Edit Override"); });
}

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
    for (size_t i = 0; i < checks.size(); ++i) list.SetCheck(static_cast<int>(i), checks[i]);
}

int ItemImage(const CListCtrl& list, int nItem) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    return list.SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.iImage : -1;
}

void ClickRow(const CListCtrl& list, int nItem) {
    LPARAM point = RowPoint(list, nItem);
    list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    list.PostMessage(WM_LBUTTONUP, 0, point);
}

void DoubleClickRow(const CListCtrl& list, int nItem) {
    ClickRow(list, nItem);
    LPARAM point = RowPoint(list, nItem);
    list.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    list.PostMessage(WM_LBUTTONUP, 0, point);
}

HWND WaitForBoxWithText(HWND hWnd, const char* pszText, DWORD limitMs) {
    BoxSearch search{hWnd, pszText, nullptr};
    DWORD thread = ::GetWindowThreadProcessId(hWnd, nullptr);
    gui::WaitUntil([&] {
        ::EnumThreadWindows(thread, &FindBox, reinterpret_cast<LPARAM>(&search));
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return search.hFound && ::GetGUIThreadInfo(thread, &info) && info.hwndActive == search.hFound;
    }, limitMs);
    return search.hFound;
}

HWND WaitForActiveWindow(const char* pszCaption, DWORD limitMs) {
    HWND hWnd = nullptr;
    gui::WaitUntil([&] {
        hWnd = ::FindWindowA("#32770", pszCaption);
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return hWnd && ::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info) && info.hwndActive == hWnd;
    }, limitMs);
    return hWnd;
}

HWND WaitForPopupMenu(DWORD limitMs) {
    HWND hMenu = nullptr;
    gui::WaitUntil([&] {
        hMenu = nullptr;
        while ((hMenu = ::FindWindowExA(nullptr, hMenu, "#32768", nullptr)) && !::IsWindowVisible(hMenu)) {}
        return hMenu != nullptr;
    }, limitMs);
    return hMenu;
}

std::vector<std::string> MenuItemTexts(HWND hMenuWindow) {
    HMENU hMenu = reinterpret_cast<HMENU>(::SendMessageA(hMenuWindow, MN_GETHMENU, 0, 0));
    std::vector<std::string> texts;
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        char text[64] = "";
        ::GetMenuStringA(hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        texts.push_back(std::to_string(::GetMenuItemID(hMenu, i)) + " " + text);
    }
    return texts;
}

void ClickButton(HWND hDialog, int nId) { ::PostMessageA(::GetDlgItem(hDialog, nId), BM_CLICK, 0, 0); }

}  // namespace pages
