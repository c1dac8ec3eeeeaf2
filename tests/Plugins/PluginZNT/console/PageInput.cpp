/*
 * Types, picks and answers in the running configuration dialog and in the boxes, menus and file
 * dialogs it opens. Text and list choices are sent, so they have taken effect on return; button
 * clicks, menu keys and the file dialog's OK are posted, so the caller isn't held up while they
 * are handled. WaitForOwned supplies the window that the answering functions then work on.
 */
#include "PageInput.h"

#include <dlgs.h>

#include "ConfigDialogDriver.h"
#include "GuiDriver.h"

namespace page {

void SetText(HWND hPage, int nId, const std::string& text) {
    ::SendMessageA(::GetDlgItem(hPage, nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string Text(HWND hPage, int nId) { return console::Text(hPage, nId).ToStdString(); }

void Pick(HWND hPage, int nId, int nEntry) {
    // CB_SETCURSEL doesn't notify the parent, so the page's handler would not run without the
    // WM_COMMAND sent after it.
    HWND hCombo = ::GetDlgItem(hPage, nId);
    ::SendMessageA(hCombo, CB_SETCURSEL, static_cast<WPARAM>(nEntry), 0);
    ::SendMessageA(hPage, WM_COMMAND, MAKEWPARAM(nId, CBN_SELENDOK), reinterpret_cast<LPARAM>(hCombo));
}

namespace {
struct Search {
    HWND hOwner;
    const char* pszClass;
    HWND hFound;
};

BOOL CALLBACK Visit(HWND hWnd, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    char className[32] = "";
    ::GetClassNameA(hWnd, className, sizeof className);
    if (::lstrcmpiA(className, search->pszClass) != 0 || !::IsWindowVisible(hWnd)) return TRUE;
    bool menu = ::lstrcmpA(search->pszClass, "#32768") == 0;
    // Menu windows skip the owner test and are accepted by class and visibility alone.
    if (!menu && ::GetWindow(hWnd, GW_OWNER) != search->hOwner) return TRUE;
    search->hFound = hWnd;
    return FALSE;
}
}  // namespace

HWND WaitForOwned(HWND hOwner, const char* pszClass, DWORD limitMs) {
    // Shared by the polls: hFound stays null until one of them finds a match, which also makes
    // null the result when the time runs out.
    Search search{::GetAncestor(hOwner, GA_ROOT), pszClass, nullptr};
    DWORD thread = ::GetWindowThreadProcessId(hOwner, nullptr);
    gui::WaitUntil([&] {
        ::EnumThreadWindows(thread, &Visit, reinterpret_cast<LPARAM>(&search));
        return search.hFound != nullptr;
    }, limitMs);
    return search.hFound;
}

std::string Caption(HWND hWnd) {
    char text[256] = "";
    ::GetWindowTextA(hWnd, text, sizeof text);
    return text;
}

std::string BoxText(HWND hBox) { return gui::MessageBoxText(hBox).ToStdString(); }

void Answer(HWND hBox, int nButton) { ::PostMessageA(::GetDlgItem(hBox, nButton), BM_CLICK, 0, 0); }

void ChooseMenuItem(HWND hMenu, int nItems) {
    for (int i = 0; i < nItems; ++i) ::PostMessageA(hMenu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(hMenu, WM_KEYDOWN, nItems ? VK_RETURN : VK_ESCAPE, 0);
}

void ChooseFile(HWND hFileDialog, const std::string& path) {
    // In the dialog, cmb13 wraps a combo box that in turn holds the edit. If there is no inner
    // combo box, the edit is looked for directly under cmb13.
    HWND hCombo = ::FindWindowExA(::GetDlgItem(hFileDialog, cmb13), nullptr, "ComboBox", nullptr);
    HWND hName = ::FindWindowExA(hCombo ? hCombo : ::GetDlgItem(hFileDialog, cmb13), nullptr, "Edit", nullptr);
    ::SetWindowTextA(hName, path.c_str());
    ::PostMessageA(hFileDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hFileDialog, IDOK)));
}

}  // namespace page
