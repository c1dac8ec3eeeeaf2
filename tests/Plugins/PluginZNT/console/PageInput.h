// What a person does on a page of a running sheet dialog, from the test's thread: pick a
// page in the navigator, type into edits, pick list entries, answer menus, the open-file
// dialog and message boxes. Clicks that open a modal loop are posted.
#pragma once

#include <windows.h>

#include <string>

#include "Plugins/PluginZNT/console/TreeSheet.h"

namespace page {

// Selects the page's navigator item; true once the page is active.
bool Activate(CTreeSheet& sheet, CTabPage& page);
void SetText(HWND hPage, int nId, const std::string& text);
std::string Text(HWND hPage, int nId);
// Selects the entry of the drop-down list as a person's choice does (CBN_SELENDOK).
void Pick(HWND hPage, int nId, int nEntry);
void Click(HWND hPage, int nId);  // posted
bool Enabled(HWND hPage, int nId);

// A visible top-level window of the class owned by hOwner's top-level window (a message
// box or common dialog), or the tracked menu (class "#32768"); null after the time.
HWND WaitForOwned(HWND hOwner, const char* pszClass, DWORD limitMs = 5000);
std::string Caption(HWND hWnd);
// The message box's text; Answer posts a click on the button (IDOK, IDYES, IDNO).
std::string BoxText(HWND hBox);
void Answer(HWND hBox, int nButton);
// Walks the tracked menu down nItems items and chooses it; 0 dismisses it with Escape.
void ChooseMenuItem(HWND hMenu, int nItems);
// Types the path into the open-file dialog's name field and confirms it.
void ChooseFile(HWND hFileDialog, const std::string& path);

}  // namespace page
