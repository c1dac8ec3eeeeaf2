// What a person does on a page of the running configuration dialog, from the test's
// thread, besides what ConfigDialogDriver offers: type into edits, pick list entries whose
// handler takes the end of a choice, answer menus, the open-file dialog and message boxes.
#pragma once

#include <windows.h>

#include <string>

namespace page {

void SetText(HWND hPage, int nId, const std::string& text);
std::string Text(HWND hPage, int nId);
// Selects the entry of the drop-down list as a person's choice does (CBN_SELENDOK).
void Pick(HWND hPage, int nId, int nEntry);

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
