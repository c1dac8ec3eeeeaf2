/*
 * Walks a modal dialog's pages from a helper thread and saves a picture of each. The constructor
 * notes the calling thread and starts Run, which polls that thread's windows until a dialog shows,
 * selects the tree items one by one, saves the window after each and posts a close. The event lets
 * Finish end the polling early. The result flag is read after the thread has been joined, so it
 * needs no lock.
 */
#include "platform/host/PageScreenshots.h"

#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "WindowCapture.h"
#include "platform/host/HostError.h"

namespace {

constexpr DWORD kDialogLimitMs = 30000;
constexpr DWORD kPaintMs = 400;  // lets the page that was selected paint

// Finds the first visible top-level window of class #32770, the system's dialog class. Returning
// FALSE stops the enumeration.
struct FindDialog {
    HWND hDialog = nullptr;
    static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam) {
        char szClass[16];
        if (!::IsWindowVisible(hWnd) || !::GetClassNameA(hWnd, szClass, sizeof szClass) ||
            lstrcmpA(szClass, "#32770") != 0)
            return TRUE;
        reinterpret_cast<FindDialog*>(lParam)->hDialog = hWnd;
        return FALSE;
    }
};

// The enumeration covers nested child windows too, so the tree need not be a direct child of the
// dialog. Null when there is none.
HWND FindTree(HWND hDialog) {
    struct Find {
        HWND hTree = nullptr;
        static BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam) {
            char szClass[32];
            if (!::GetClassNameA(hWnd, szClass, sizeof szClass) || lstrcmpA(szClass, WC_TREEVIEWA) != 0) return TRUE;
            reinterpret_cast<Find*>(lParam)->hTree = hWnd;
            return FALSE;
        }
    } find;
    ::EnumChildWindows(hDialog, Find::Visit, reinterpret_cast<LPARAM>(&find));
    return find.hTree;
}

// Every item of the tree in the navigator's order: each item, then its children.
void CollectItems(HWND hTree, HTREEITEM hItem, std::vector<HTREEITEM>& items) {
    for (; hItem; hItem = TreeView_GetNextSibling(hTree, hItem)) {
        items.push_back(hItem);
        CollectItems(hTree, TreeView_GetChild(hTree, hItem), items);
    }
}

// "console-03-logging.png" for the third item, "Logging".
std::string FileName(size_t nIndex, const char* pszText) {
    std::string name;
    // A run of other characters becomes one dash, and none is left at either end: "Logging &
    // Alerts" gives "logging-alerts".
    for (const char* p = pszText; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c))
            name += static_cast<char>(std::tolower(c));
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    char szPrefix[32];
    std::snprintf(szPrefix, sizeof szPrefix, "console-%02u-", static_cast<unsigned>(nIndex + 1));
    return szPrefix + (name.empty() ? std::string("page") : name) + ".png";
}

}  // namespace

CPageScreenshots::CPageScreenshots(const std::string& strFolder)
    : m_strFolder(strFolder),
      m_dwDialogThread(::GetCurrentThreadId()),
      m_dialogEnded(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    if (!m_dialogEnded) throw CHostError("cannot create the screenshots' event");
    m_thread.Reset(::CreateThread(nullptr, 0, Run, this, 0, nullptr));
    if (!m_thread) throw CHostError("cannot start the screenshots' thread");
}

CPageScreenshots::~CPageScreenshots() { Finish(); }

// Call it from the dialog's thread only after the dialog has ended: SavePages sends messages to
// that thread, and waiting here would leave them unanswered, with both threads stuck. A second
// call, as from the destructor, finds no thread and just returns the result.
bool CPageScreenshots::Finish() {
    if (m_thread) {
        ::SetEvent(m_dialogEnded.Get());
        ::WaitForSingleObject(m_thread.Get(), INFINITE);
        m_thread.Reset();
    }
    return m_bSaved;
}

DWORD WINAPI CPageScreenshots::Run(void* pSelf) {
    auto* self = static_cast<CPageScreenshots*>(pSelf);
    HWND hDialog = self->WaitForDialog();
    if (!hDialog) return 1;
    self->m_bSaved = self->SavePages(hDialog);
    // A posted close: the dialog ends as by its close box, on its own thread.
    ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
    return 0;
}

HWND CPageScreenshots::WaitForDialog() const {
    const DWORD dwStart = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // gives 512 ms.
    while (::GetTickCount() - dwStart < kDialogLimitMs) {
        FindDialog find;
        ::EnumThreadWindows(m_dwDialogThread, FindDialog::Visit, reinterpret_cast<LPARAM>(&find));
        if (find.hDialog) return find.hDialog;
        if (::WaitForSingleObject(m_dialogEnded.Get(), 50) == WAIT_OBJECT_0) break;
    }
    std::fprintf(stderr, "veltrane-host: the configuration dialog did not show\n");
    return nullptr;
}

bool CPageScreenshots::SavePages(HWND hDialog) const {
    HWND hTree = FindTree(hDialog);
    std::vector<HTREEITEM> items;
    if (hTree) CollectItems(hTree, TreeView_GetRoot(hTree), items);
    if (items.empty()) {
        std::fprintf(stderr, "veltrane-host: the dialog has no navigator items\n");
        return false;
    }
    bool bAll = true;
    for (size_t i = 0; i < items.size(); ++i) {
        // The selection is sent to the dialog's thread and handled there before the call returns;
        // the painting may come later, hence the pause.
        TreeView_SelectItem(hTree, items[i]);
        ::Sleep(kPaintMs);
        char szText[128] = "";
        TVITEMA item{};
        item.mask = TVIF_TEXT;
        item.hItem = items[i];
        item.pszText = szText;
        item.cchTextMax = sizeof szText;
        TreeView_GetItem(hTree, &item);
        const std::string path = m_strFolder + "\\" + FileName(i, szText);
        HRESULT hr = SaveWindowPng(hDialog, path.c_str());
        std::printf("console: %s: 0x%08lX\n", path.c_str(), static_cast<unsigned long>(hr));
        std::fflush(stdout);
        // A picture that fails does not stop the rest, it only makes the result false.
        if (FAILED(hr)) bAll = false;
    }
    return bAll;
}
