// What the page tests do to a list view, a pop-up menu, the edit dialog and the message
// boxes, as a user would, from the driving thread; and the overrides they start from.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/settings/Override.h"
#include "framework/ListCtrl.h"

namespace pages {

COverride Override(const std::string& text, int type, int comparison, BYTE enabled);

// ShowConfiguration with the page that holds the list shown; the script gets the dialog,
// the page and the list.
DWORD ShowListPage(const char* pszCaption, int nListId,
                   const std::function<void(HWND hDialog, HWND hPage, const CListCtrl& list)>& script);

// Clicks the page's button that opens the "Edit Override" dialog; the dialog once it is
// active, or null.
HWND OpenEditDialog(HWND hPage, int nButton);
// Clicks the edit dialog's OK or Cancel; true once the dialog has gone.
bool EndEditDialog(HWND hEdit, int nButton);

// The texts of one column, row by row.
std::vector<std::string> ColumnTexts(const CListCtrl& list, int nSubItem);
// The check box of each row, as 0 or 1.
std::vector<int> Checks(const CListCtrl& list);
void SetChecks(const CListCtrl& list, const std::vector<int>& checks);
int ItemImage(const CListCtrl& list, int nItem);

// A click, or a double click, on the row's first column (posted mouse messages).
void ClickRow(const CListCtrl& list, int nItem);
void DoubleClickRow(const CListCtrl& list, int nItem);

// A message box or dialog of the thread that owns hWnd, other than hWnd, whose message
// text is pszText; null after the time.
HWND WaitForBoxWithText(HWND hWnd, const char* pszText, DWORD limitMs = 5000);
// The dialog of that caption once it is the active window of its thread, as a user
// sees it before clicking into it; null after the time.
HWND WaitForActiveWindow(const char* pszCaption, DWORD limitMs = 5000);
// The visible pop-up menu window; null after the time.
HWND WaitForPopupMenu(DWORD limitMs = 5000);
std::vector<std::string> MenuItemTexts(HWND hMenuWindow);

// Posts a click to the dialog's button.
void ClickButton(HWND hDialog, int nId);

}  // namespace pages
