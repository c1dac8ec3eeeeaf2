// Driving the configuration dialog as the remote console shows it: ShowConfiguration of an
// interface object on the test's thread, a script on a second one that works the dialog by
// control ids, the navigator's item texts and real keys.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>


namespace console {

// The dialog's caption: the display name with its version.
extern const char kDialogCaption[];

// ShowConfiguration of a new interface object; the script gets the dialog's window.
DWORD ShowConfiguration(const std::function<void(HWND)>& script);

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

std::string Text(HWND hWnd, int nId);
bool IsChecked(HWND hWnd, int nId);
bool IsEnabled(HWND hWnd, int nId);
// A click posted to the button: what it opens runs its own loop.
void Click(HWND hWnd, int nId);
// A person's click: the mouse pointer to the control's centre, the left button down and up
// (real input, which a disabled window refuses).
void MouseClick(HWND hWnd, int nId);
// The visible top-level windows of the dialog's thread, or those with that caption.
int CountWindows(HWND hDialog, const char* pszCaption = nullptr);
// The modal window runs for the configuration dialog: owned by it, which is disabled
// meanwhile, so that a person's click on the control (which would open another window)
// opens nothing. The modal window is moved aside for the click.
void ExpectModalToDialog(HWND hDialog, HWND hModal, HWND hClicked, int nClickedId);
// A click, and a wait until the button's check state is the one asked for.
bool ClickUntilChecked(HWND hWnd, int nId, bool bChecked);
// Selects the entry as a user would: CB_SETCURSEL and the parent's notification, the
// selection change or, for a handler that takes the end of a choice, CBN_SELENDOK.
void SelectEntry(HWND hWnd, int nId, int nIndex, WORD wNotification = CBN_SELCHANGE);
int Selection(HWND hWnd, int nId);
std::vector<std::string> Entries(HWND hWnd, int nId);

}  // namespace console
