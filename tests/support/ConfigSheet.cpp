/*
 * Walks the navigator tree and the page windows of a configuration dialog, all found from the
 * dialog's handle. No window handle is kept between calls, so pages created or swapped meanwhile
 * are seen. Showing a page ties the parts together: it finds a tree item, posts its selection and
 * polls until selection and visible page have both moved.
 */
#include "ConfigSheet.h"

#include "GuiDriver.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/TreeCtrl.h"

namespace console {

namespace {
// The tree sheet gives its navigator this id.
const int kNavigatorId = 0xFFFF;

// Siblings are taken by the loop and children by recursion; a null hItem (an empty tree, or a
// leaf's missing child) adds nothing.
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
    HWND hSheet = ::GetDlgItem(hDialog, IDC_CONFIG_SHEET);
    for (HWND h = ::GetWindow(hSheet, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        char className[16] = "";
        ::GetClassNameA(h, className, sizeof className);
        // The dialog class tells pages from the sheet's other children, such as the navigator.
        if (std::string(className) == "#32770") pages.push_back(h);
    }
    return pages;
}
}  // namespace

std::vector<NavigatorItem> NavigatorItems(HWND hDialog) {
    std::vector<NavigatorItem> items;
    CTreeCtrl tree(Navigator(hDialog));
    Collect(tree, tree.GetRootItem(), 0, &items);
    return items;
}

HWND Navigator(HWND hDialog) { return ::GetDlgItem(::GetDlgItem(hDialog, IDC_CONFIG_SHEET), kNavigatorId); }

HTREEITEM FindItem(HWND hDialog, const char* pszText) {
    CTreeCtrl tree(Navigator(hDialog));
    std::vector<HTREEITEM> starts{tree.GetRootItem()};
    while (!starts.empty()) {
        HTREEITEM hItem = starts.back();
        starts.pop_back();
        // A whole sibling chain is tested before any children, so an equal text further down loses
        // to one in the chain. A leaf pushes null, which ends this loop at once.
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
    // Null accepts the page already shown when its item was selected beforehand. Otherwise the
    // wait demands a different page, since the old one may still be visible after the selection
    // has moved.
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

}  // namespace console
