// The configuration dialog as the remote console shows it, for tests that drive it with
// the tests' GUI driver: ShowConfiguration of an interface object, the navigator and the
// sheet's pages, the "Edit Override" dialog, and the overrides the list tests start from.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "GuiDriver.h"
#include "Plugins/PluginZNT/settings/Override.h"

namespace console {

// The dialog's caption: the display name with its version.
extern const char kDialogCaption[];

// ShowConfiguration of a new interface object; the script gets the dialog's window.
DWORD ShowConfiguration(const std::function<void(HWND)>& script);
// The same with the page that holds the list shown; the script gets the dialog, the page
// and the list.
DWORD ShowListPage(const char* pszCaption, int nListId,
                   const std::function<void(HWND hDialog, HWND hPage, const CListCtrl& list)>& script);

struct NavigatorItem {
    std::string text;
    int image;
    int depth;  // 0 for a root item
};
inline bool operator==(const NavigatorItem& a, const NavigatorItem& b) {
    return a.text == b.text && a.image == b.image && a.depth == b.depth;
}
inline void PrintTo(const NavigatorItem& item, std::ostream* os) {
    *os << "{" << item.text << ", image " << item.image << ", depth " << item.depth << "}";
}
// Every item of the navigator, depth first in tree order.
std::vector<NavigatorItem> NavigatorItems(HWND hDialog);

HWND Navigator(HWND hDialog);
HTREEITEM FindItem(HWND hDialog, const char* pszText);
HTREEITEM SelectedItem(HWND hDialog);
// Selects the page's item as a click would (posted) and waits until a page holding the
// control is shown; that page, or null.
HWND ShowPage(HWND hDialog, const char* pszCaption, int nControlId);
// The page shown in the sheet, or null.
HWND ActivePage(HWND hDialog);
// The page window (shown or not) that holds the control.
HWND PageWith(HWND hDialog, int nControlId);

// The "Edit Override" dialog once it is active, or null; opened by a click on the page's
// button; ended by its OK or Cancel, true once it has gone.
HWND WaitForEditDialog();
HWND OpenEditDialog(HWND hPage, int nButton);
bool EndEditDialog(HWND hEdit, int nButton);

COverride Override(const std::string& text, int type, int comparison, BYTE enabled);

}  // namespace console
