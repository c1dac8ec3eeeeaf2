/*
 * Works the open configuration dialog from a script by control ids and window messages, and reads
 * its state back from the windows. The navigator tree is the way in: ShowPage finds an item by its
 * text, selects it and waits for the page, whose handle the other helpers then take. Clicks are
 * posted, so a script must wait for their effect before it reads anything; ClickUntilChecked does
 * both. The handles are good only while the dialog is open.
 */
#include "ConfigDialogDriver.h"

#include "ConfigTestSupport.h"
#include "GuiDriver.h"
#include "framework/TreeCtrl.h"

#include <utility>

namespace console {

const char kDialogCaption[] = "Zanthor AntiVirus 3.0.5 for Veltrane";

namespace {
const int kSheetId = 1113;
const int kNavigatorId = 0xFFFF;

// Siblings are walked by the loop and children by recursion, a parent before its children: root A
// with child B, then root C, gives A 0, B 1, C 0. A null item, from a leaf or an empty tree, adds
// nothing.
void Collect(const CTreeCtrl& tree, HTREEITEM hItem, int depth, std::vector<NavigatorItem>* pItems) {
    for (; hItem; hItem = tree.GetNextSiblingItem(hItem)) {
        TVITEMA item{};
        item.mask = TVIF_IMAGE;
        item.hItem = hItem;
        tree.GetItem(&item);
        pItems->push_back({tree.GetItemText(hItem).GetString(), item.iImage, depth});
        Collect(tree, tree.GetChildItem(hItem), depth + 1, pItems);
    }
}

// The sheet's page windows.
std::vector<HWND> Pages(HWND hDialog) {
    std::vector<HWND> pages;
    HWND hSheet = ::GetDlgItem(hDialog, kSheetId);
    for (HWND h = ::GetWindow(hSheet, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        char className[16] = "";
        ::GetClassNameA(h, className, sizeof className);
        // The sheet has other children too, such as the navigator; pages are told apart by the
        // dialog window class. A longer class name is cut to 15 characters, which cannot match.
        if (std::string(className) == "#32770") pages.push_back(h);
    }
    return pages;
}
}  // namespace

DWORD ShowConfiguration(const std::function<void(HWND)>& script) {
    InterfacePtr p = NewInterface();
    return static_cast<DWORD>(
        gui::RunModalCall([&] { return static_cast<INT_PTR>(p->ShowConfiguration(0)); }, kDialogCaption, script));
}

std::vector<NavigatorItem> NavigatorItems(HWND hDialog) {
    std::vector<NavigatorItem> items;
    CTreeCtrl tree(Navigator(hDialog));
    Collect(tree, tree.GetRootItem(), 0, &items);
    return items;
}

// The navigator is a child of the sheet, not of the dialog, hence two lookups.
HWND Navigator(HWND hDialog) { return ::GetDlgItem(::GetDlgItem(hDialog, kSheetId), kNavigatorId); }

HTREEITEM FindItem(HWND hDialog, const char* pszText) {
    CTreeCtrl tree(Navigator(hDialog));
    // Holds the first item of each sibling list still to search. A whole level is compared before
    // its children, and a null child pushed for a leaf ends the inner loop at once. With equal
    // texts the first one met wins.
    std::vector<HTREEITEM> starts{tree.GetRootItem()};
    while (!starts.empty()) {
        HTREEITEM hItem = starts.back();
        starts.pop_back();
        for (; hItem; hItem = tree.GetNextSiblingItem(hItem)) {
            if (tree.GetItemText(hItem) == pszText) return hItem;
            starts.push_back(tree.GetChildItem(hItem));
        }
    }
    return nullptr;
}

HTREEITEM SelectedItem(HWND hDialog) { return CTreeCtrl(Navigator(hDialog)).GetSelectedItem(); }

HWND ShowPage(HWND hDialog, const char* pszCaption, int nControlId) {
    HTREEITEM hItem = FindItem(hDialog, pszCaption);
    if (!hItem) return nullptr;
    // When the selection has to change, the old page must not be accepted, as it may hold a
    // control with the same id. If the item is already selected, null lets the current page pass.
    HWND hBefore = SelectedItem(hDialog) == hItem ? nullptr : ActivePage(hDialog);
    ::PostMessageA(Navigator(hDialog), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem));
    HWND hPage = nullptr;
    gui::WaitUntil([&] {
        hPage = ActivePage(hDialog);
        return SelectedItem(hDialog) == hItem && hPage && hPage != hBefore && ::GetDlgItem(hPage, nControlId);
    });
    return hPage && ::GetDlgItem(hPage, nControlId) ? hPage : nullptr;
}

HWND ActivePage(HWND hDialog) {
    for (HWND h : Pages(hDialog))
        if (::IsWindowVisible(h)) return h;
    return nullptr;
}

HWND PageWith(HWND hDialog, int nControlId) {
    for (HWND h : Pages(hDialog))
        if (::GetDlgItem(h, nControlId)) return h;
    return nullptr;
}

std::string Text(HWND hWnd, int nId) {
    // Text beyond 511 characters is cut; a missing control gives an empty string.
    char text[512] = "";
    ::GetDlgItemTextA(hWnd, nId, text, sizeof text);
    return text;
}

bool IsChecked(HWND hWnd, int nId) { return ::IsDlgButtonChecked(hWnd, nId) == BST_CHECKED; }

bool IsEnabled(HWND hWnd, int nId) { return ::IsWindowEnabled(::GetDlgItem(hWnd, nId)) != FALSE; }

void Click(HWND hWnd, int nId) { ::PostMessageA(::GetDlgItem(hWnd, nId), BM_CLICK, 0, 0); }

void MouseClick(HWND hWnd, int nId) {
    RECT rc{};
    ::GetWindowRect(::GetDlgItem(hWnd, nId), &rc);
    ::SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    // Press and release go in one call, so that no other input can come between them.
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, inputs, sizeof inputs[0]);
}

namespace {
BOOL CALLBACK CountCaption(HWND hWnd, LPARAM lParam) {
    auto* pCount = reinterpret_cast<std::pair<const char*, int>*>(lParam);
    char caption[128] = "";
    ::GetWindowTextA(hWnd, caption, sizeof caption);
    // A null caption counts every visible window of the thread; otherwise the caption must match
    // exactly.
    if (::IsWindowVisible(hWnd) && (!pCount->first || std::string(caption) == pCount->first)) ++pCount->second;
    return TRUE;
}
}  // namespace

int CountWindows(HWND hDialog, const char* pszCaption) {
    std::pair<const char*, int> count{pszCaption, 0};
    ::EnumThreadWindows(::GetWindowThreadProcessId(hDialog, nullptr), &CountCaption, reinterpret_cast<LPARAM>(&count));
    return count.second;
}

void ExpectModalToDialog(HWND hDialog, HWND hModal, HWND hClicked, int nClickedId) {
    EXPECT_EQ(hDialog, ::GetWindow(hModal, GW_OWNER));
    EXPECT_FALSE(::IsWindowEnabled(hDialog));
    // Placed at the dialog's right edge, the modal window no longer covers the control, so the
    // click lands on the disabled dialog.
    RECT rc{};
    ::GetWindowRect(hDialog, &rc);
    ::SetWindowPos(hModal, nullptr, rc.right, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Taken with the modal window already open, so only a further window raises the count. Success
    // takes the whole wait.
    int before = CountWindows(hDialog);
    MouseClick(hClicked, nClickedId);
    EXPECT_FALSE(WaitUntil([&] { return CountWindows(hDialog) > before; }, 500)) << "a second window opened";
}

bool ClickUntilChecked(HWND hWnd, int nId, bool bChecked) {
    // The click toggles, so the button should start in the opposite state.
    Click(hWnd, nId);
    return gui::WaitUntil([&] { return IsChecked(hWnd, nId) == bChecked; });
}

void SelectEntry(HWND hWnd, int nId, int nIndex, WORD wNotification) {
    // CB_SETCURSEL does not notify the parent, so the notification is sent by hand. Both messages
    // are sent, not posted: the page's handler has finished on return.
    HWND hCombo = ::GetDlgItem(hWnd, nId);
    ::SendMessageA(hCombo, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
    ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(nId, wNotification), reinterpret_cast<LPARAM>(hCombo));
}

// CB_ERR, which is -1, when nothing is selected.
int Selection(HWND hWnd, int nId) { return static_cast<int>(::SendDlgItemMessageA(hWnd, nId, CB_GETCURSEL, 0, 0)); }

std::vector<std::string> Entries(HWND hWnd, int nId) {
    std::vector<std::string> entries;
    int count = static_cast<int>(::SendDlgItemMessageA(hWnd, nId, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = "";
        ::SendDlgItemMessageA(hWnd, nId, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

}  // namespace console
