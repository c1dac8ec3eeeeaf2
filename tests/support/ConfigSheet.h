// The configuration dialog's navigator and the pages of its sheet, as a test on the GUI
// driver's thread reaches them: by the navigator's item texts and by control ids.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <ostream>
#include <string>
#include <vector>

namespace console {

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

}  // namespace console
