// The configuration dialog as the remote console shows it, for tests that drive it with
// the tests' GUI driver: ShowConfiguration of an interface object, the "Edit Override"
// dialog, and the overrides the list tests start from.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ConfigSheet.h"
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

// The "Edit Override" dialog once it is active, or null; opened by a click on the page's
// button; ended by its OK or Cancel, true once it has gone.
HWND WaitForEditDialog();
HWND OpenEditDialog(HWND hPage, int nButton);
bool EndEditDialog(HWND hEdit, int nButton);

COverride Override(const std::string& text, int type, int comparison, BYTE enabled);

}  // namespace console
