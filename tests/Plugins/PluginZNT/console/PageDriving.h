// What a person does on a page of the running configuration dialog, from the test's thread,
// besides what ConfigDialogDriver offers: typing and picking, the rows of a list view, the
// edit dialog, pop-up menus and message boxes; and the overrides the list tests start from.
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

void SetText(HWND hPage, int nId, const std::string& text);
// Selects the entry of the drop-down list as a person's choice does (CBN_SELENDOK).
void Pick(HWND hPage, int nId, int nEntry);

// The texts of one column, row by row.
std::vector<std::string> ColumnTexts(const CListCtrl& list, int nSubItem);
// The check box of each row, as 0 or 1.
std::vector<int> Checks(const CListCtrl& list);
void SetChecks(const CListCtrl& list, const std::vector<int>& checks);
int ItemImage(const CListCtrl& list, int nItem);
// "header width" of each column, in the order on screen.
std::vector<std::string> Columns(const CListCtrl& list);
// A click, or a double click, on the row's first column (posted mouse messages).
void ClickRow(const CListCtrl& list, int nItem);
void DoubleClickRow(const CListCtrl& list, int nItem);

// The "Edit Override" dialog once it is active, or null; opened by a click on the page's
// button; ended by its OK or Cancel, true once it has gone.
HWND WaitForEditDialog();
HWND OpenEditDialog(HWND hPage, int nButton);
bool EndEditDialog(HWND hEdit, int nButton);

// A visible message box or common dialog owned by hOwner's top-level window; null after
// the time.
HWND WaitForOwned(HWND hOwner, const char* pszClass, DWORD limitMs = 5000);
// A message box or dialog of the thread that owns hWnd, other than hWnd, whose message
// text is pszText, once it is the thread's active window; null after the time.
HWND WaitForBoxWithText(HWND hWnd, const char* pszText, DWORD limitMs = 5000);
// The dialog of that caption once it is the active window of its thread, as a user
// sees it before clicking into it; null after the time.
HWND WaitForActiveWindow(const char* pszCaption, DWORD limitMs = 5000);

// The visible pop-up menu that hWnd's thread tracks; null after the time.
HWND WaitForMenu(HWND hWnd, DWORD limitMs = 5000);
// "id text" of each item.
std::vector<std::string> MenuItemTexts(HWND hMenuWindow);
// Walks the tracked menu down nItems items and chooses it; 0 dismisses it with Escape.
void ChooseMenuItem(HWND hMenu, int nItems);

}  // namespace pages
