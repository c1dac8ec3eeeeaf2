/*
 * Opens the configuration dialog through a fresh interface object, runs a caller's script against
 * its window and returns the dialog's result code. On top of that it offers a shortcut to a page
 * with a list, and steps to open, await and end the edit dialog a page starts.
 */
#include "ConfigDialog.h"

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"

namespace console {

const char kDialogCaption[] = "Zanthor AntiVirus 3.0.5 for Veltrane";

DWORD ShowConfiguration(const std::function<void(HWND)>& script) {
    // Must outlive the modal call, since the lambda below uses it by reference.
    InterfacePtr p = NewInterface();
    return static_cast<DWORD>(
        gui::RunModalCall([&] { return static_cast<INT_PTR>(p->ShowConfiguration(0)); }, kDialogCaption, script));
}

DWORD ShowListPage(const char* pszCaption, int nListId,
                   const std::function<void(HWND hDialog, HWND hPage, const CListCtrl& list)>& script) {
    return ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowPage(hDialog, pszCaption, nListId);
        // A failed assertion leaves only this lambda: the caller's script is then skipped.
        ASSERT_NE(nullptr, hPage) << pszCaption;
        CListCtrl list(::GetDlgItem(hPage, nListId));
        script(hDialog, hPage, list);
    });
}

namespace {
const char kEditDialogCaption[] = "Edit Override";
}  // namespace

HWND WaitForEditDialog() { return gui::WaitForActiveWindow(kEditDialogCaption); }

HWND OpenEditDialog(HWND hPage, int nButton) {
    gui::Click(hPage, nButton);
    return WaitForEditDialog();
}

bool EndEditDialog(HWND hEdit, int nButton) {
    gui::Click(hEdit, nButton);
    // Gone means that no top-level dialog with this caption is left.
    return gui::WaitUntil([] { return !::FindWindowA("#32770", kEditDialogCaption); });
}

COverride Override(const std::string& text, int type, int comparison, BYTE enabled) {
    COverride o;
    o.m_strLocation = text;
    o.m_nType = type;
    o.m_nComparison = comparison;
    o.m_bEnabled = enabled;
    return o;
}

}  // namespace console
