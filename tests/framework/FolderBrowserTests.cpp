/*
 * Runs the system's folder browser through BrowseForFolder, picks a folder in its tree, and
 * presses OK or Cancel. Browse ties this together: it opens the dialog, lets Select settle the
 * tree, and then posts the button's command. The chosen path comes back through the CString
 * argument, which must stay as it was on Cancel. The tests are skipped without a display.
 */
#include "framework/FolderBrowser.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/GuiDriver.h"
#include "tests/support/ScratchFolder.h"

namespace {

class CFolderBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::HasDisplay()) GTEST_SKIP() << "no display";
    }
};

std::string ItemText(HWND hTree, HTREEITEM hItem) {
    // Zeroed, so an item that cannot be read, or no item at all, gives an empty string.
    char text[MAX_PATH] = {};
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(hTree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return text;
}

// Selects the folder as the browser's owner may, until the tree shows it steadily: the
// browser fills its tree while it is already visible.
void Select(HWND hDlg, const std::string& folder) {
    HWND hTree = FindWindowExA(hDlg, nullptr, "SysTreeView32", nullptr);
    std::string root = ItemText(hTree, TreeView_GetRoot(hTree));
    std::string previous;
    // At most 25 rounds of 200 ms, about five seconds. If the tree never settles, the function
    // still returns and the caller's check of the path shows it.
    for (int tries = 0; tries < 25; ++tries) {
        // TRUE says that the last argument is a path string and not an item list.
        SendMessageA(hDlg, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
        Sleep(200);
        std::string shown = ItemText(hTree, TreeView_GetSelection(hTree));
        // The selection must be neither empty nor the root, and the same in two rounds running.
        // previous starts empty, so the earliest return is in the second round.
        if (!shown.empty() && shown != root && shown == previous) return;
        previous = shown;
    }
}

// Selects the folder in the browser, then presses the button.
bool Browse(const std::string& folder, int nButton, CString& strPath) {
    auto browse = [&] {
        return INT_PTR(BrowseForFolder(nullptr, "Select the folder / drive to scan", BIF_EDITBOX, strPath));
    };
    return gui::RunSystemModal(browse, "#32770", [&](HWND hDlg) {
        Select(hDlg, folder);
        // Posted after Select has returned, so the button acts on the chosen folder, and the
        // callback can finish before the dialog closes.
        PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED), 0);
    }) != 0;
}

}  // namespace

TEST_F(CFolderBrowserTest, AnswersWithTheChosenFoldersPath) {
    CScratchFolder folder;
    struct Case {
        std::string select;
        int button;
        bool chosen;
        std::string path;
    } cases[] = {
        {folder.Path(), IDOK, true, folder.Path()},
        {"C:\\", IDOK, true, "C:\\"},  // a drive ends in a backslash
        {folder.Path(), IDCANCEL, false, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select + (c.button == IDOK ? " OK" : " Cancel"));
        // A fresh marker for each case: after Cancel it must still be there, which shows that the
        // path was not touched.
        CString path("untouched");
        EXPECT_EQ(c.chosen, Browse(c.select, c.button, path));
        EXPECT_EQ(c.path, path.ToStdString());
    }
}
